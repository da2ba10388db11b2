/*
 * Checks the base view class through small trees of views: order among siblings and the matching
 * layer order, back references, frame, bounds and transform arithmetic, hit testing, and when
 * layout and drawing run. Geometry and hierarchy calls take effect at once, so those tests assert
 * straight after the call. Layout and drawing are only marked by such calls and carried out when a
 * frame comes, so those tests put views in an offscreen window and let time pass with test::runFor
 * before reading the counters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/core/Offscreen.h"
#include "tests/support/TestEnv.h"

namespace {

using ui::View;
using uitest::CountingView;

// Subviews from back to front, as raw pointers so that two orders compare by identity.
std::vector<View*> order(const View& v) {
    std::vector<View*> out;
    for (auto& s : v.subviews()) out.push_back(s.get());
    return out;
}

std::vector<ui::Layer*> layerOrder(const View& v) {
    std::vector<ui::Layer*> out;
    for (auto& s : v.layer()->sublayers()) out.push_back(s.get());
    return out;
}

// The layers the given views own, in the same order; comparing this with layerOrder shows whether
// the two parallel lists have drifted apart.
std::vector<ui::Layer*> layersOf(const std::vector<View*>& views) {
    std::vector<ui::Layer*> out;
    for (auto* v : views) out.push_back(v->layer().get());
    return out;
}

TEST(ViewHierarchy, SubviewOrderAndLayerOrderAgree) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>(),
         d = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(c);
    // With a and c in place, b goes just under c and d just over it, which gives a, b, c, d from
    // back to front.
    root->insertSubviewBelowSubview(b, c.get());
    root->insertSubviewAboveSubview(d, c.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{a.get(), b.get(), c.get(), d.get()}));
    root->bringSubviewToFront(a.get());
    root->sendSubviewToBack(d.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{d.get(), b.get(), c.get(), a.get()}));
    // a is already a child, so this moves it and adds no second entry: d, b, c, a becomes d, a, b,
    // c.
    root->insertSubviewAtIndex(a, 1);
    EXPECT_EQ(order(*root), (std::vector<View*>{d.get(), a.get(), b.get(), c.get()}));
    // d leaves index 0 before it is put back, which shifts c from 3 to 2, so "above c" must be
    // worked out after the removal and lands d at 3.
    root->insertSubviewAboveSubview(d, c.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{a.get(), b.get(), c.get(), d.get()}));
    root->exchangeSubviewAtIndexWithSubviewAtIndex(0, 3);
    EXPECT_EQ(order(*root), (std::vector<View*>{d.get(), b.get(), c.get(), a.get()}));
    EXPECT_EQ(layerOrder(*root), layersOf(order(*root)));
    // A non-view sublayer stays where it was put, the views around it keep their order.
    auto extra = ui::Layer::layer();
    // The parent's layer now holds d, b, c, a and then a layer that no view owns, so view indices
    // and layer indices no longer match one to one.
    root->layer()->addSublayer(extra);
    // Front means in front of the foreign layer too: b's layer has to come last of all sublayers,
    // not just last among those owned by views.
    root->bringSubviewToFront(b.get());
    EXPECT_EQ(layerOrder(*root).back(), b->layer().get());
}

TEST(ViewHierarchy, BackReferencesAndWindowMoves) {
    struct Watcher : View {
        std::vector<std::string>* log;
        explicit Watcher(std::vector<std::string>* l) : log(l) {}
        // The argument is the window being entered, null when leaving; the did callbacks read the
        // view's own state instead, so the log also shows that window() and superview() are
        // already updated when they run.
        void willMoveToWindow(ui::Window* w) override { log->push_back(w ? "will window" : "will no window"); }
        void didMoveToWindow() override { log->push_back(window() ? "did window" : "did no window"); }
        void didMoveToSuperview() override { log->push_back(superview() ? "did superview" : "did no superview"); }
    };
    std::vector<std::string> log;
    uitest::Offscreen screen;
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<Watcher>(&log);
    // The parent is not in a window yet, so this produces "did superview" and no window messages.
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent.get());
    EXPECT_EQ(child->window(), nullptr);
    screen.window->addSubview(parent);
    EXPECT_EQ(child->window(), screen.window.get());
    // Only the parent's superview changes here. The child hears the pair of window callbacks
    // passed down the tree, but no second "did superview" entry.
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"did superview", "will window", "did window", "will no window",
                                             "did no window"}));
    // A view that goes clears its subviews' back references.
    parent.reset();
    // The child outlives its parent through the pointer held here; a superview pointer left
    // uncleared would dangle.
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_TRUE(child->layer()->superlayer() == nullptr);
}

TEST(ViewHierarchy, RefusesCycles) {
    // Has to exist before the refused call, since the last check counts the lines logged while it
    // is alive.
    fnd::LogCapture capture;
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    a->addSubview(b);
    // a is already the superview of b, so accepting this would make a its own ancestor and any
    // walk up or down the tree endless. The call leaves a where it was and logs one line.
    b->addSubview(a);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(ViewHierarchy, ViewWithTagSearchesDepthFirst) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), deep = std::make_shared<View>();
    a->setTag(2);
    deep->setTag(3);
    b->setTag(3);
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(deep);
    // The search order is root, a, deep, b. Both deep and b carry tag 3, and deep wins although b
    // is nearer the root.
    EXPECT_EQ(root->viewWithTag(3), deep.get());
    // A tag nobody set reads 0, and the receiver is tested before its subviews, so searching for 0
    // returns the root itself.
    EXPECT_EQ(root->viewWithTag(0), root.get());
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

TEST(ViewGeometry, AutoresizingFollowsTheOriginalBits) {
    // The parent grows by 100 each way, and the flexible parts take that growth. Width goes 80 +
    // 100 = 180, height 30 + 100 = 130, and a flexible left margin moves x from 10 to 110. With
    // both side margins flexible, each starting at 10, half goes to either side and x becomes 60.
    // A flexible bottom margin gives the same frame as no mask, because the origin stays put.
    struct Case {
        unsigned mask;
        gfx::Rect after;  // child (10, 10, 80, 30) in a 100 × 50 parent grown to 200 × 150
    } cases[] = {
        {ui::ViewAutoresizingNone, {10, 10, 80, 30}},
        {ui::ViewAutoresizingFlexibleWidth, {10, 10, 180, 30}},
        {ui::ViewAutoresizingFlexibleLeftMargin, {110, 10, 80, 30}},
        {ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin, {60, 10, 80, 30}},
        {ui::ViewAutoresizingFlexibleHeight | ui::ViewAutoresizingFlexibleWidth, {10, 10, 180, 130}},
        {ui::ViewAutoresizingFlexibleTopMargin, {10, 110, 80, 30}},
        {ui::ViewAutoresizingFlexibleBottomMargin, {10, 10, 80, 30}},
    };
    for (auto& c : cases) {
        // New views for each case, since the resize changes the child's frame and the next case
        // must start from (10, 10, 80, 30).
        auto parent = std::make_shared<View>(gfx::Rect{0, 0, 100, 50});
        auto child = std::make_shared<View>(gfx::Rect{10, 10, 80, 30});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child is resized inside this call; no layout pass or frame is needed before its
        // frame is read.
        parent->setFrame({0, 0, 200, 150});
        EXPECT_EQ(child->frame(), c.after) << c.mask;
    }
    auto parent = std::make_shared<View>(gfx::Rect{0, 0, 100, 50});
    auto child = std::make_shared<View>(gfx::Rect{10, 10, 80, 30});
    child->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The parent's switch overrules the child's mask: the flexible width would otherwise give 180.
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 150});
    EXPECT_EQ(child->frame(), (gfx::Rect{10, 10, 80, 30}));
}

TEST(ViewGeometry, TransformTurnsAboutTheCentre) {
    auto v = std::make_shared<View>(gfx::Rect{100, 100, 100, 50});
    v->setTransform(gfx::AffineTransform::makeScale(2, 2));
    // The centre (150, 125) stays fixed while the size doubles to 200 × 100, so the origin is 150
    // - 100 = 50 and 125 - 50 = 75. Bounds keep the untransformed size.
    EXPECT_EQ(v->frame(), (gfx::Rect{50, 75, 200, 100}));
    EXPECT_EQ(v->center(), (gfx::Point{150, 125}));
    EXPECT_EQ(v->bounds(), (gfx::Rect{0, 0, 100, 50}));
}

TEST(ViewGeometry, TheFrameIgnoresWhereTheBoundsBegin) {
    // A scroll view's offset is its bounds' origin; its frame, and the width read from
    // it, stay exactly as set wherever the content stands.
    for (float origin : {321.755829f, -0.5f, 1265.953735f, 10000.0f / 3.0f}) {
        SCOPED_TRACE(origin);
        auto v = std::make_shared<View>(gfx::Rect{0, 64, 320, 150});
        v->setBounds(gfx::Rect{origin, 0, 320, 150});
        EXPECT_EQ(v->frame(), (gfx::Rect{0, 64, 320, 150}));
        EXPECT_EQ(v->frame().width() * 2, 640.0f);
        v->setTransform(gfx::AffineTransform::makeScale(2, 2));
        // Scaled about the centre (160, 139): 160 - 320 = -160 and 139 - 150 = -11, whatever the
        // bounds' origin is.
        EXPECT_EQ(v->frame(), (gfx::Rect{-160, -11, 640, 300}));
    }
}

TEST(ViewGeometry, ConvertingPointsAndRects) {
    uitest::Offscreen screen;
    auto a = std::make_shared<View>(gfx::Rect{10, 20, 200, 200});
    auto b = std::make_shared<View>(gfx::Rect{5, 5, 50, 50});
    auto c = std::make_shared<View>(gfx::Rect{100, 0, 20, 20});
    screen.window->addSubview(a);
    a->addSubview(b);
    screen.window->addSubview(c);
    // A null view means window coordinates: 1 + 5 + 10 = 16 and 2 + 5 + 20 = 27.
    EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (gfx::Point{16, 27}));
    // Goes up to the window and down into c, which begins at x = 100: 16 - 100 = -84. The reverse
    // call on the next line must agree.
    EXPECT_EQ(b->convertPointToView({1, 2}, c.get()), (gfx::Point{-84, 27}));
    EXPECT_EQ(c->convertPointFromView({1, 2}, b.get()), (gfx::Point{-84, 27}));
    EXPECT_EQ(b->convertRectToView({0, 0, 10, 10}, a.get()), (gfx::Rect{5, 5, 10, 10}));
    // A scrolled superview (bounds origin moved) shifts what lies in it.
    a->setBounds({0, 100, 200, 200});
    // The bounds' origin is subtracted on the way up: 0 + 5 - 100 + 20 = -75, while x is 0 + 5 +
    // 10 = 15.
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (gfx::Point{15, -75}));
    // A half turn about the centre.
    a->setBounds({0, 0, 200, 200});
    a->setTransform(gfx::AffineTransform::makeRotation(3.14159265f));
    gfx::Point p = a->convertPointToView({0, 0}, nullptr);
    // The half turn about a's centre (110, 120) carries its top left corner (10, 20) to (210,
    // 220). The angle is a rounded pi, hence the tolerance.
    EXPECT_NEAR(p.x, 210, 1e-3);
    EXPECT_NEAR(p.y, 220, 1e-3);
}

TEST(ViewGeometry, SizeToFitTakesTheFittingSize) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{5, 6, 10, 10});
    label->setText("Promille");
    label->sizeToFit();
    // Zero is no upper limit here, as the fitting width comes out above 10. It is also a whole
    // number, and sizeToFit applies it while keeping the origin.
    gfx::Size want = label->sizeThatFits({0, 0});
    EXPECT_GT(want.width, 10);
    EXPECT_EQ(label->frame(), (gfx::Rect{gfx::Point{5, 6}, want}));
    EXPECT_EQ(want.width, std::ceil(want.width));
}

// Nests front (10 to 60 both ways) inside panel (0 to 100) inside the window, so the point (20,
// 20) lies in all three and the answer shows which of them refused it.
class HitTesting : public ::testing::Test {
protected:
    uitest::Offscreen screen;
    std::shared_ptr<View> panel = std::make_shared<View>(gfx::Rect{0, 0, 100, 100});
    std::shared_ptr<View> front = std::make_shared<View>(gfx::Rect{10, 10, 50, 50});
    void SetUp() override {
        screen.window->addSubview(panel);
        panel->addSubview(front);
    }
    View* hit(float x, float y) { return screen.window->hitTest({x, y}); }
};

TEST_F(HitTesting, FrontMostVisibleInteractiveViewTakesThePoint) {
    // Each change takes one view out of the running, and the point falls to the next one behind
    // it. The alpha limit is inclusive: 0.005 is passed over, 0.01 still takes touches. With the
    // window itself off nothing is left, and the result is null.
    struct Case {
        const char* name;
        std::function<void()> change;
        View* expected;
    } cases[] = {
        {"front", [] {}, front.get()},
        {"hidden", [&] { front->setHidden(true); }, panel.get()},
        {"alpha below 0.01", [&] { front->setAlpha(0.005f); }, panel.get()},
        {"alpha 0.01", [&] { front->setAlpha(0.01f); }, front.get()},
        {"interaction off", [&] { front->setUserInteractionEnabled(false); }, panel.get()},
        {"parent hidden", [&] { panel->setHidden(true); }, screen.window.get()},
        {"window off", [&] { screen.window->setUserInteractionEnabled(false); }, nullptr},
    };
    for (auto& c : cases) {
        // The cases share the same views, so the switches are put back first; otherwise the hidden
        // front of one case would decide the next.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        panel->setHidden(false);
        screen.window->setUserInteractionEnabled(true);
        c.change();
        EXPECT_EQ(hit(20, 20), c.expected) << c.name;
    }
}

TEST_F(HitTesting, NeverDescendsOutsideTheBounds) {
    auto outside = std::make_shared<View>(gfx::Rect{120, 0, 50, 50});  // beyond the panel's edge
    panel->addSubview(outside);
    // The point is inside the subview (x from 120 to 170) but outside the panel, which ends at
    // 100, so the panel is rejected before its subviews are asked.
    EXPECT_EQ(hit(130, 10), screen.window.get());
    // Drawing is not clipped, but touches still stop at the edge.
    EXPECT_FALSE(panel->clipsToBounds());
}

TEST_F(HitTesting, LabelsAndImagesPassTouchesOn) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{10, 10, 50, 50});
    auto image = std::make_shared<ui::ImageView>(gfx::Rect{70, 10, 20, 20});
    panel->addSubview(label);
    panel->addSubview(image);
    // The label covers front exactly, yet the touch goes to front: labels and image views start
    // with user interaction off.
    EXPECT_EQ(hit(20, 20), front.get());
    EXPECT_EQ(hit(75, 15), panel.get());
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(hit(20, 20), label.get());
}

TEST_F(HitTesting, UsesModelValuesDuringAnimations) {
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, ui::ViewAnimationOptionAllowUserInteraction, [&] { front->setCenter({85, 85}); }, nullptr);
    test::runFor(0.1);
    // After 0.1 s of a one second animation the view is still drawn near its start, but its model
    // centre is already (85, 85). Its frame therefore spans 60 to 110 and takes (80, 80), while
    // (20, 20) is left to the panel.
    EXPECT_EQ(hit(80, 80), front.get());
    EXPECT_EQ(hit(20, 20), panel.get());
}

TEST(ViewLayout, RunsBeforeFirstDisplayAndAfterSizeChangesOncePerFrame) {
    uitest::Offscreen screen;
    auto v = std::make_shared<CountingView>(gfx::Rect{0, 0, 50, 50});
    screen.window->addSubview(v);
    // Adding the view only marks it; nothing is laid out until the frame that follows.
    EXPECT_EQ(v->layouts, 0);
    test::runFor(1.0 / 60);
    EXPECT_EQ(v->layouts, 1);
    EXPECT_EQ(v->draws, 1);
    test::runFor(1);
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({10, 10, 50, 50});  // moved, not resized
    test::runFor(0.1);
    EXPECT_EQ(v->layouts, 1);
    // The new size and the two explicit requests fall before the same frame and are answered by a
    // single layout.
    v->setFrame({10, 10, 60, 50});
    v->setNeedsLayout();
    v->setNeedsLayout();
    test::runFor(0.1);
    EXPECT_EQ(v->layouts, 2);
    v->setNeedsLayout();
    // Lays out at once and clears the mark, so the frame after it has nothing left to do.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    test::runFor(0.1);
    EXPECT_EQ(v->layouts, 3);
}

TEST(ViewLayout, ALayoutThatResizesAViewAlreadyLaidOutIsSettledInTheSameFrame) {
    uitest::Offscreen screen;
    // The second sibling's layout resizes the first, which this pass has already visited.
    struct Resizer : View {
        using View::View;
        View* other = nullptr;
        float width = 10;
        // Passing an unchanged size asks for no new layout of the other view, which is why the
        // first frame still leaves it at one.
        void layoutSubviews() override { other->setFrame({0, 0, width, 10}); }
    };
    auto first = std::make_shared<CountingView>(gfx::Rect{0, 0, 10, 10});
    auto second = std::make_shared<Resizer>(gfx::Rect{0, 20, 10, 10});
    second->other = first.get();
    screen.window->addSubview(first);
    screen.window->addSubview(second);
    test::runFor(1.0 / 60);
    EXPECT_EQ(first->layouts, 1);
    // Only the second view is marked. The pass gets to the first view's new size after having gone
    // by it, so it has to go round again before drawing, or a stale frame would be shown.
    second->width = 50;
    second->setNeedsLayout();
    test::runFor(1.0 / 60);
    EXPECT_EQ(first->layouts, 2);
    EXPECT_EQ(first->draws, 2);  // and drawn at its new size in that frame
    test::runFor(1);
    // A further second adds nothing: the repeated pass settles and does not keep the two views
    // waking each other.
    EXPECT_EQ(first->layouts, 2);
}

}  // namespace
