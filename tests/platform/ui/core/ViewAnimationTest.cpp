/*
 * Checks timing, replacement and completion of view animations by comparing two values: the model,
 * which changes at once, and the presentation, which is what the screen shows. Each test starts an
 * animation through the begin/commit calls or a block, lets the run loop advance by a chosen time
 * and then reads the shown value or the log of completions. Completions arrive from the run loop,
 * so a test has to run it before it can expect one. The fixture's view starts at full alpha with
 * its centre at (50, 50), and the expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::View;

class ViewAnimation : public ::testing::Test {
protected:
    uitest::Offscreen screen;
    std::shared_ptr<View> view = std::make_shared<View>(gfx::Rect{0, 0, 100, 100});
    std::vector<std::string> log;
    void SetUp() override { screen.window->addSubview(view); }
    // Reads the value on screen at this moment. The view's own alpha would already give the
    // target.
    float shownAlpha() const { return view->layer()->presentation().opacity; }
};

struct StopDelegate : fnd::Object {
    std::vector<std::string> calls;
};

TEST_F(ViewAnimation, BeginCommitDefaultsAndDidStop) {
    auto delegate = std::make_shared<StopDelegate>();
    // Passed by address and read when the animation stops, so it has to live until then. Here it
    // stays on the stack for the whole test.
    int context = 7;
    View::beginAnimationsContext("slide", &context);
    View::setAnimationDelegate(delegate);
    // The stop handler gets back the delegate, the id and the context given earlier. The casts
    // hold because this test supplies both the delegate and the int. All of it is set before the
    // commit, so it belongs to this animation.
    View::setAnimationDidStopSelector([](fnd::Object& d, const std::string& id, bool finished, void* ctx) {
        static_cast<StopDelegate&>(d).calls.push_back(id + (finished ? " YES " : " NO ") +
                                                      std::to_string(*static_cast<int*>(ctx)));
    });
    view->setAlpha(0);
    View::commitAnimations();
    EXPECT_FLOAT_EQ(view->alpha(), 0.0f);  // the model at once
    EXPECT_FLOAT_EQ(shownAlpha(), 1.0f);
    test::runFor(0.1);
    EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);  // 0.2 s, ease-in-out: half way at half time
    test::runFor(0.05);
    // By now 0.15 s of 0.2 s have passed, a fraction of 0.75. The alpha falls from 1 to 0, so the
    // eased progress is subtracted from 1.
    EXPECT_NEAR(shownAlpha(), 1.0f - ui::TimingFunction::easeInEaseOut().evaluate(0.75), 1e-4);
    EXPECT_TRUE(delegate->calls.empty());
    test::runFor(0.05);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"slide YES 7"}));
    EXPECT_FLOAT_EQ(shownAlpha(), 0.0f);
}

TEST_F(ViewAnimation, BlockCompletionAndReplacement) {
    View::animateWithDurationAnimationsCompletion(
        0.4, [&] { view->setCenter({150, 50}); }, [&](bool f) { log.push_back(f ? "first YES" : "first NO"); });
    // Half of 0.4 s along an even curve puts the centre halfway between 50 and 150, at 100.
    test::runFor(0.2);
    gfx::Point halfway = view->layer()->presentation().position;
    EXPECT_NEAR(halfway.x, 100.0f, 0.01f);
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0, ui::ViewAnimationOptionCurveLinear, [&] { view->setCenter({250, 50}); },
        [&](bool f) { log.push_back(f ? "second YES" : "second NO"); });
    EXPECT_TRUE(log.empty());  // never from inside the call that replaced it
    // The new move starts where the old one stood on screen.
    EXPECT_NEAR(view->layer()->presentation().position.x, 100.0f, 0.01f);
    test::runFor(0.15);
    // Half of the linear 0.3 s leads from 100 to 250, so x is 175. Had the second move started
    // from the first one's target of 150, x would be 200 here.
    EXPECT_NEAR(view->layer()->presentation().position.x, 175.0f, 0.01f);
    // The replaced animation reports that it did not finish, and does so once the run loop has
    // run.
    EXPECT_EQ(log, (std::vector<std::string>{"first NO"}));
    test::runFor(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"first NO", "second YES"}));
}

TEST_F(ViewAnimation, NestedBlocksUseTheirOwnDuration) {
    View::animateWithDurationAnimationsCompletion(
        1.0,
        [&] {
            view->setAlpha(0);
            // The nested block sets its own 0.2 s for the centre alone. The alpha set just before
            // it keeps the outer 1 s.
            View::animateWithDurationAnimationsCompletion(
                0.2, [&] { view->setCenter({60, 60}); }, [&](bool) { log.push_back("inner"); });
        },
        [&](bool) { log.push_back("outer"); });
    test::runFor(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    // At 0.2 s of 1 s the fade is not yet half done. Had the nested duration leaked out, the alpha
    // would be 0 by now.
    EXPECT_GT(shownAlpha(), 0.5f);
    test::runFor(0.8);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ViewAnimation, SettingTheSameValueDoesNotRestart) {
    View::animateWithDurationAnimationsCompletion(
        0.4, [&] { view->setAlpha(0); }, [&](bool f) { log.push_back(f ? "a YES" : "a NO"); });
    test::runFor(0.2);
    // The model alpha is already 0 and a fade to 0 is under way, so this block has nothing to
    // change. Its completion arrives by 0.4 s and before the first one's, whereas its own 0.4 s
    // would have lasted until 0.6 s.
    View::animateWithDurationAnimationsCompletion(
        0.4, [&] { view->setAlpha(0); }, [&](bool f) { log.push_back(f ? "b YES" : "b NO"); });
    test::runFor(0.2);
    // The first runs on to its own end, untouched.
    EXPECT_EQ(log, (std::vector<std::string>{"b YES", "a YES"}));
    EXPECT_FLOAT_EQ(shownAlpha(), 0.0f);
}

TEST_F(ViewAnimation, UnchangedValueWithNothingRunningStillTakesItsTime) {
    // Animating a view to where it already is: nothing moves, the completion comes at the end.
    View::animateWithDurationAnimationsCompletion(0.3, [&] { view->setAlpha(1); }, [&](bool f) {
        log.push_back(f ? "YES" : "NO");
    });
    // Stops just short of 0.3 s to show that the completion is not sent early, although the alpha
    // was 1 all along.
    test::runFor(0.29);
    EXPECT_TRUE(log.empty());
    test::runFor(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"YES"}));
}

TEST_F(ViewAnimation, EmptyBlockCompletesFromTheRunLoop) {
    View::animateWithDurationAnimationsCompletion(0.5, [] {}, [&](bool f) { log.push_back(f ? "YES" : "NO"); });
    EXPECT_TRUE(log.empty());
    // Runs what is due without moving time forward. The 0.5 s are not waited for when the block
    // changes nothing, but the completion still does not come from inside the call.
    fnd::RunLoop::main().runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"YES"}));
}

TEST_F(ViewAnimation, DelayShowsTheStartValue) {
    // An empty completion is accepted. The model alpha becomes 0 at once, yet the view must look
    // unchanged until the 0.5 s delay is over.
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0.5, ui::ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); }, nullptr);
    test::runFor(0.4);
    EXPECT_FLOAT_EQ(shownAlpha(), 1.0f);
    // Now at 0.6 s, which is 0.1 s into a linear fade of 0.2 s, so half of it is done.
    test::runFor(0.2);
    EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);
}

TEST_F(ViewAnimation, ChainedCompletionStartsTheNextStage) {
    // Two stages, each started by the previous one's completion (the add button's close).
    auto other = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    view->addSubview(other);
    View::animateWithDurationAnimationsCompletion(0.4, [&] { view->setCenter({200, 50}); }, [&](bool) {
        View::animateWithDurationDelayOptionsAnimationsCompletion(
            0.3, 0, ui::ViewAnimationOptionCurveLinear | ui::ViewAnimationOptionBeginFromCurrentState,
            [&] {
                other->setTransform(gfx::AffineTransform::makeScale(1.7f, 1.7f));
                other->setAlpha(0);
            },
            [&](bool f) { log.push_back(f ? "closed" : "cut"); });
    });
    // The first stage ends at 0.4 s, inside this run, and the second must start at that point. At
    // 0.55 s it is 0.15 s into its 0.3 s, so the alpha is 0.5 and the scale 1 + 0.7 / 2 = 1.35.
    test::runFor(0.55);
    EXPECT_NEAR(other->layer()->presentation().opacity, 0.5f, 1e-3);
    EXPECT_NEAR(other->layer()->presentation().transform.a, 1.35f, 1e-3);
    test::runFor(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
}

// A running block animation keeps its view out of hit testing unless the option allows it, while
// the begin/commit form leaves the view reachable.
TEST_F(ViewAnimation, BlocksWithoutUserInteractionTakeNoTouches) {
    struct Case {
        const char* name;
        std::function<void()> start;
        bool hitWhileMoving;
    } cases[] = {
        {"block", [&] { View::animateWithDurationAnimations(0.3, [&] { view->setAlpha(0.5f); }); }, false},
        {"block allowing interaction",
         [&] {
             View::animateWithDurationDelayOptionsAnimationsCompletion(
                 0.3, 0, ui::ViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(0.5f); }, nullptr);
         },
         true},
        {"begin/commit",
         [&] {
             View::beginAnimations("x");
             View::setAnimationDuration(0.3);
             view->setAlpha(0.5f);
             View::commitAnimations();
         },
         true},
    };
    for (auto& c : cases) {
        // Set outside any block, so it applies at once and each case again has a change from 1 to
        // 0.5 to animate.
        view->setAlpha(1);
        c.start();
        test::runFor(0.1);
        // Taken 0.1 s into a 0.3 s animation. The next run goes to 0.4 s, past its end, where the
        // view must be reachable again in every case.
        EXPECT_EQ(screen.window->hitTest({50, 50}) == view.get(), c.hitWhileMoving) << c.name;
        test::runFor(0.3);
        EXPECT_EQ(screen.window->hitTest({50, 50}), view.get()) << c.name;
    }
}

TEST_F(ViewAnimation, FrameChangesAnimateBoundsAndCentre) {
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, ui::ViewAnimationOptionCurveLinear, [&] { view->setFrame({100, 0, 200, 100}); }, nullptr);
    // The frame is read from the model, so it already has its final value before any time has
    // passed.
    EXPECT_EQ(view->frame(), (gfx::Rect{100, 0, 200, 100}));
    test::runFor(0.5);
    auto v = view->layer()->presentation();
    // Changing the frame moves two values: the width goes from 100 to 200 and the centre from 50
    // to 200. Halfway these are 150 and 125.
    EXPECT_NEAR(v.bounds.width(), 150.0f, 0.01f);
    EXPECT_NEAR(v.position.x, 125.0f, 0.01f);
}

TEST_F(ViewAnimation, DisabledAnimationsApplyAtOnce) {
    View::setAnimationsEnabled(false);
    View::animateWithDurationAnimationsCompletion(0.3, [&] { view->setAlpha(0); }, [&](bool f) {
        log.push_back(f ? "YES" : "NO");
    });
    // Switched back on before any check, because the setting is static and would otherwise carry
    // over into later tests. The block has already been applied by then.
    View::setAnimationsEnabled(true);
    EXPECT_FLOAT_EQ(shownAlpha(), 0.0f);
    // Far less than the 0.3 s asked for, so the completion does not wait for the duration, and it
    // still reports a finished animation.
    test::runFor(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"YES"}));
}

}  // namespace
