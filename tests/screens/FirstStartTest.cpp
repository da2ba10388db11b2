/*
 * Runs the first-start flow by tapping on a headless phone: two warning screens, then a profile
 * entry with four rulers, whose done button closes the flow. The fixture presents the flow over a
 * plain controller, with the store and the defaults made anew. Tests go forward through tapButton
 * and turn rulers through tapRuler; both let time run after a tap, so the move is over before
 * anything is checked. Results are read from the screens, from the defaults, which change with the
 * rulers, and from the store, where the profile arrives when the flow finishes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/TQSideScrollView.h"
#include "kit/KitInterfaceClasses.h"
#include "kit/ViewController.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "screens/InformationContentController.h"
#include "screens/SecondWarningController.h"
#include "screens/SetInformationController.h"
#include "screens/WarningController.h"
#include "shell/NavigationControllerCreator.h"
#include "tests/screens/InfoPhone.h"
#include "tests/support/TestEnv.h"

namespace {

using infotest::barOnScreen;
using infotest::leftBarButton;
using Plays = std::vector<std::pair<std::string, float>>;

// The first-start flow presented over a stand-in for the tab interface, as the launch
// presents it, with the first period already begun (the per-mille screen asks for it
// before the flow runs), an empty store and empty defaults.
class FirstStart : public ::testing::Test {
protected:
    infotest::Phone phone;
    std::shared_ptr<ViewController> tabs = std::make_shared<ViewController>();
    std::shared_ptr<ui::NavigationController> flow;

    // The order matters: the store is closed before its home is replaced, and set up again only
    // then, so that it starts empty. The active user needs the open store.
    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        fnd::UserDefaults::resetStandardForTesting();
        ASSERT_TRUE(store::setupDefaultStore());
        User::updateActiveUser(fnd::Date::now());

        // show() clears the recorder, so sounds are counted from before the flow is presented. The
        // presentation is not animated, which is why 0.05 s is enough for it.
        phone.show(tabs);
        flow = NavigationControllerCreator::navigationControllerWithCustomNavBar();
        flow->setViewControllers({std::make_shared<WarningController>()});
        flow->view()->setBackgroundColor(gfx::Color::black());
        flow->setModalTransitionStyle(ui::ModalTransitionStyle::FlipHorizontal);
        tabs->presentModalViewControllerAnimated(flow, false);
        phone.host.runFor(0.05);
    }
    void TearDown() override { store::closeDefaultStore(); }

    ui::ViewController* top() { return flow->topViewController(); }
    // Finds a button by its accessibility identifier and requires it to be on screen. The 0.6 s
    // cover the slide to the next screen. A failed ASSERT leaves only this helper; the calling
    // test runs on.
    void tapButton(const char* id) {
        auto button = phone.host.findWithAccessibilityIdentifier(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(host::Headless::isVisible(*button)) << id;
        phone.host.tap(*button);
        phone.host.runFor(0.6);
    }
    // From the first warning screen to the profile entry.
    SetInformationController& openProfileEntry() {
        tapButton("warning.done");
        tapButton("secondWarning.done");
        auto* entry = dynamic_cast<SetInformationController*>(top());
        EXPECT_NE(entry, nullptr);
        return *entry;
    }
    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }
    // What a ruler displays: a title such as VIKT until it is first used, then its value, such as
    // 62 kg.
    static std::string shown(TQSideScrollView& ruler) { return ruler.textViewLabel()->textLayer()->string(); }
    // A tap on the left or right half of a ruler, then time for its move.
    void tapRuler(TQSideScrollView& ruler, bool rightHalf = false, int times = 1) {
        // Rulers are 320 points wide, so 80 and 240 are the middles of the two halves, and 50 lies
        // within the height of 76. On the number rulers a tap on the left steps down and one on
        // the right steps up: 70 kg becomes 71 after one tap at 240.
        const gfx::Rect f = host::Headless::screenFrame(ruler);
        for (int i = 0; i < times; ++i) {
            phone.host.tap(rightHalf ? f.x() + 240 : f.x() + 80, f.y() + 50);
            phone.host.runFor(0.5);
        }
    }
};

// Nothing clears the recorder along the way, so the list of sounds covers the whole walk: the two
// klar_ok plays belong to the two done taps.
TEST_F(FirstStart, WarningScreensLeadToTheProfileEntryWithoutBarAndWithTheirSounds) {
    ASSERT_NE(dynamic_cast<WarningController*>(top()), nullptr);
    EXPECT_EQ(tabs->modalViewController(), flow.get());
    EXPECT_FALSE(barOnScreen(*flow));

    tapButton("warning.done");
    EXPECT_NE(dynamic_cast<SecondWarningController*>(top()), nullptr);
    EXPECT_EQ(flow->viewControllers().size(), 2u);
    EXPECT_FALSE(barOnScreen(*flow));

    tapButton("secondWarning.done");
    EXPECT_NE(dynamic_cast<SetInformationController*>(top()), nullptr);
    EXPECT_EQ(flow->viewControllers().size(), 3u);
    EXPECT_FALSE(barOnScreen(*flow));

    // Then the four rulers' first positions click, one each.
    EXPECT_EQ(phone.plays(), (Plays{{"klar_ok.caf", 0.07f},
                                    {"klar_ok.caf", 0.07f},
                                    {"klick.caf", 0.01f},
                                    {"klick.caf", 0.01f},
                                    {"klick.caf", 0.01f},
                                    {"klick.caf", 0.01f}}));

    for (const auto& screen : flow->viewControllers()) {
        EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
        for (auto o : {ui::InterfaceOrientation::PortraitUpsideDown, ui::InterfaceOrientation::LandscapeLeft,
                       ui::InterfaceOrientation::LandscapeRight})
            EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(o));
    }
}

TEST_F(FirstStart, EachScreenOpensItsInformationPageWithTheBarAndGetsItBackWithout) {
    struct Case {
        const char* button;
        int page;
    } cases[] = {{"warning.info", 0}, {"secondWarning.more", 1}, {"profileEntry.info", 3}};
    // Case 0 starts on the first warning screen. Before cases 1 and 2 a done button leads one
    // screen further, which works because the case before ended back on its own opener.
    int step = 0;
    for (const auto& c : cases) {
        if (step == 1) tapButton("warning.done");
        if (step == 2) tapButton("secondWarning.done");
        ++step;
        ui::ViewController* opener = top();
        // Cleared after the move forward, so that neither its confirmation sound nor the rulers'
        // first clicks mix with the info button's sound.
        phone.sounds.clear();

        tapButton(c.button);
        auto* page = dynamic_cast<InformationContentController*>(top());
        ASSERT_NE(page, nullptr) << c.button;
        EXPECT_EQ(page->selectedPage(), c.page);
        EXPECT_TRUE(page->pushedAsInfoView());
        EXPECT_TRUE(barOnScreen(*flow)) << c.button;
        EXPECT_EQ(phone.plays(), (Plays{{"menyval.wav.caf", 0.02f}})) << c.button;

        ui::Button* back = leftBarButton(*page);
        ASSERT_NE(back, nullptr);
        phone.host.tap(*back);
        phone.host.runFor(0.6);
        EXPECT_EQ(top(), opener) << c.button;
        EXPECT_FALSE(barOnScreen(*flow)) << c.button;
    }
}

// Opening the entry writes the defaults before any ruler is touched, while the rulers still show
// their titles. A stored value therefore does not mean that the user chose it, and the done button
// stays disabled.
TEST_F(FirstStart, ProfileEntryOpensWithAManOfSeventyKilosStoredAndDoneDisabled) {
    SetInformationController& entry = openProfileEntry();
    auto gender = entry.genderSelectionView(), weight = entry.weightSelectionView(),
         length = entry.lengthSelectionView(), age = entry.ageSelectionView();
    ASSERT_TRUE(gender && weight && length && age);

    EXPECT_EQ(defaults().objectForKey("kMaleKey"), fnd::Value(true));
    EXPECT_EQ(defaults().objectForKey("KWeightKey"), fnd::Value(70.0f));
    EXPECT_EQ(defaults().objectForKey("kLengthKey"), fnd::Value(1.7f));
    EXPECT_EQ(defaults().objectForKey("KAgeKey"), fnd::Value(25.0f));

    EXPECT_EQ(shown(*gender), "KÖN");
    EXPECT_EQ(shown(*weight), "VIKT");
    EXPECT_EQ(shown(*length), "LÄNGD");
    EXPECT_EQ(shown(*age), "ÅLDER");
    EXPECT_EQ(gender->scrollView()->contentOffset(), (gfx::Point{35, 0})) << "half-way between the two";
    EXPECT_TRUE(gender->switchOnTap());

    // Rulers of 76 points with gaps of 10: the tops are 68, 154, 240 and 326, and the last ruler
    // ends at 402.
    int expectedTop = 68;
    for (const auto& ruler : {gender, weight, length, age}) {
        EXPECT_EQ(ruler->frame(), gfx::Rect(0, static_cast<float>(expectedTop), 320, 76));
        EXPECT_EQ(ruler->delegate().get(), &entry);
        EXPECT_EQ(ruler->textViewLabel()->frame().y(), -28);
        expectedTop += 86;
    }
    const auto& subviews = entry.view()->subviews();
    // Later subviews lie over earlier ones, so the last is the topmost. The size is asserted first
    // to keep the index below in range.
    ASSERT_GE(subviews.size(), 4u);
    EXPECT_EQ(subviews.back(), gender) << "the sex ruler lies on top";
    EXPECT_EQ(subviews[subviews.size() - 2], weight);

    ASSERT_NE(entry.doneButton(), nullptr);
    EXPECT_FALSE(entry.doneButton()->isEnabled());
    phone.sounds.clear();
    phone.host.tap(*entry.doneButton());
    phone.host.runFor(0.6);
    EXPECT_EQ(top(), &entry) << "a disabled done button does nothing";
    EXPECT_TRUE(phone.sounds.plays().empty());
    EXPECT_FALSE(defaults().objectForKey(SetInformationController::kHasSeenWarningKey).has_value());
}

// The stored value starts as true, so the first tap has to give KVINNA and false, and the second
// leads back.
TEST_F(FirstStart, SexRulerTogglesOnEveryTapAndWritesTheKey) {
    SetInformationController& entry = openProfileEntry();
    auto gender = entry.genderSelectionView();
    tapRuler(*gender);
    EXPECT_EQ(shown(*gender), "KVINNA");
    EXPECT_EQ(defaults().objectForKey("kMaleKey"), fnd::Value(false));
    EXPECT_TRUE(entry.genderSelected());
    tapRuler(*gender, true);  // the side does not matter
    EXPECT_EQ(shown(*gender), "MAN");
    EXPECT_EQ(defaults().objectForKey("kMaleKey"), fnd::Value(true));
}

// Chosen means used, not changed: three rulers get a tap, and the age ruler a drag that ends on
// the value it began with. The done button is checked before and after that drag.
TEST_F(FirstStart, DoneWaitsForEveryRulerToBeChosenEvenWithoutAChange) {
    SetInformationController& entry = openProfileEntry();
    tapRuler(*entry.genderSelectionView());
    tapRuler(*entry.weightSelectionView(), true);
    EXPECT_EQ(defaults().objectForKey("KWeightKey"), fnd::Value(71.0f));
    tapRuler(*entry.lengthSelectionView());
    EXPECT_EQ(defaults().objectForKey("kLengthKey"), fnd::Value(1.69f));
    EXPECT_FALSE(entry.doneButton()->isEnabled());
    EXPECT_FALSE(entry.ageSelected());

    // A drag on the age ruler that comes back to where it began: the ruler follows the
    // finger from the point where the drag set in, 12 points from the touch.
    auto age = entry.ageSelectionView();
    const gfx::Rect f = host::Headless::screenFrame(*age);
    const float y = f.y() + 50, x = f.x() + 160;
    phone.host.touchDown(x, y);
    // At 40 points the ruler has followed for 40 - 12 = 28 points and shows 28 years. Going back
    // to 12 rather than to 0 undoes just that travel and returns it to 25.
    for (int dx = 2; dx <= 40; dx += 2) {
        phone.host.touchMove(x + static_cast<float>(dx), y);
        phone.host.runFor(1.0 / 60);
    }
    EXPECT_EQ(shown(*age), "28 år");
    for (int dx = 38; dx >= 12; dx -= 2) {
        phone.host.touchMove(x + static_cast<float>(dx), y);
        phone.host.runFor(1.0 / 60);
    }
    // The finger rests before it lifts, so the release is not a flick that could carry the ruler
    // away from 25.
    phone.host.runFor(0.3);
    phone.host.touchUp(x + 12, y);
    phone.host.runFor(1.0);
    EXPECT_TRUE(entry.ageSelected());
    EXPECT_TRUE(entry.doneButton()->isEnabled());
    EXPECT_EQ(defaults().objectForKey("KAgeKey"), fnd::Value(25.0f));
}

TEST_F(FirstStart, FinishingGivesTheActivePeriodTheProfileAndClosesTheFlow) {
    SetInformationController& entry = openProfileEntry();
    tapRuler(*entry.genderSelectionView());
    // Counted from the opening values: 70 - 8 = 62 kg, 170 - 2 = 168 cm and 25 + 5 = 30 years.
    tapRuler(*entry.weightSelectionView(), false, 8);
    tapRuler(*entry.lengthSelectionView(), false, 2);
    tapRuler(*entry.ageSelectionView(), true, 5);
    EXPECT_EQ(shown(*entry.weightSelectionView()), "62 kg");
    EXPECT_EQ(shown(*entry.lengthSelectionView()), "168 cm");
    EXPECT_EQ(shown(*entry.ageSelectionView()), "30 år");
    ASSERT_TRUE(entry.doneButton()->isEnabled());

    // Opening the calculation page and coming back keeps the choices.
    tapButton("profileEntry.info");
    phone.host.tap(*leftBarButton(*top()));
    phone.host.runFor(0.6);
    ASSERT_EQ(top(), &entry);
    EXPECT_TRUE(entry.doneButton()->isEnabled());
    EXPECT_EQ(shown(*entry.ageSelectionView()), "30 år");

    // Saved here so that no change is pending; the hasChanges check below then depends on what
    // finishing the flow writes.
    store::saveDefaultContext();
    phone.sounds.clear();
    std::weak_ptr<ui::NavigationController> flowGone = flow;
    // The test gives up its own reference, so flowGone can expire once the dismissal lets go of
    // the stack. From here on top() must not be called, and entry is not to be used after the done
    // tap.
    flow.reset();
    tapButton("profileEntry.done");
    EXPECT_EQ(phone.plays(), (Plays{{"klar_ok.caf", 0.07f}}));
    EXPECT_EQ(defaults().objectForKey(SetInformationController::kHasSeenWarningKey), fnd::Value(true));

    auto user = store::findFirstByAttribute<User>("active", true);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->male(), false);
    EXPECT_EQ(user->weight(), 62.0f);
    EXPECT_EQ(user->height(), 1.68f);
    EXPECT_EQ(user->age(), 30.0f);
    EXPECT_EQ(store::findAll<User>().size(), 1u) << "no new period";
    EXPECT_TRUE(store::defaultContext().hasChanges()) << "the copy waits for the next save";

    EXPECT_EQ(tabs->modalViewController(), nullptr);
    EXPECT_TRUE(flowGone.expired()) << "the flow's screens go with it";
    EXPECT_TRUE(host::Headless::isVisible(*tabs->view()));
}

TEST_F(FirstStart, FinishingWithoutAnActivePeriodStillClosesTheFlow) {
    SetInformationController& entry = openProfileEntry();
    for (const auto& ruler : {entry.genderSelectionView(), entry.weightSelectionView(), entry.lengthSelectionView(),
                              entry.ageSelectionView()})
        tapRuler(*ruler, true);
    // Deleted after the rulers are set, just before done, so the screen opens as usual and finds
    // no period to copy the profile into. Finishing must not create one.
    for (const auto& user : store::findAll<User>()) store::deleteObject(user);
    tapButton("profileEntry.done");
    EXPECT_EQ(defaults().objectForKey(SetInformationController::kHasSeenWarningKey), fnd::Value(true));
    EXPECT_TRUE(store::findAll<User>().empty());
    EXPECT_EQ(tabs->modalViewController(), nullptr);
}

// Registration comes before the check, which is asked about files of known owners. An empty list
// is the passing result, and a failure prints the strings returned.
TEST(FirstStartInterfaces, TheFlowsFilesLoadWithTheirClasses) {
    registerKitInterfaceClasses();
    NavigationControllerCreator::registerInterfaceClasses();
    InformationContentController::registerInterfaceClasses();
    WarningController::registerInterfaceClasses();
    SecondWarningController::registerInterfaceClasses();
    SetInformationController::registerInterfaceClasses();
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
