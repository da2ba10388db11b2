/*
 * Follows the profile screen from stored defaults to rulers and back: the rulers show what the
 * defaults hold, and a tap or drag on a ruler writes its key. Leaving the tab is the second path,
 * which copies the defaults onto the active User in the store without saving it. The fixture
 * builds four tabs on a headless host, opens the profile by a tap and records the sounds. Because
 * the rulers take their values when the view loads, a test has to set the defaults before it opens
 * the tab. Some tests leave out the tabs and load a controller's view directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/CustomTabBarItem.h"
#include "model/User.h"
#include "tests/model/ModelFixture.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/MyProfileController.h"
#include "shell/NavigationControllerCreator.h"
#include "shell/TabBarController.h"
#include "tests/support/TestEnv.h"

namespace {

using gfx::Rect;

// Screen points of the tab buttons and of the rulers' middles: the screen's view starts
// below the 20-point status bar and the rulers' tops are 50, 136, 222 and 308 in it.
constexpr float kTabY = 455;
// Four tabs of 80 points fill the 320-point width, so the middles lie at 40, 120, 200 and 280; the
// profile is i = 3.
float tabX(int i) { return 40.0f + 80.0f * static_cast<float>(i); }
// Status bar, first ruler's top, 86 points from one top to the next, and half of a ruler's 76
// points. Row 2 gives 20 + 50 + 172 + 38 = 280.
float rulerMiddleY(int row) { return 20.0f + 50.0f + 86.0f * static_cast<float>(row) + 38.0f; }

fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }
std::string text(const TQSideScrollView& ruler) { return ruler.textViewLabel()->textLayer()->string(); }

// The app's four tabs with the profile screen as the fourth, each in a navigation
// controller from the factory, on a phone; empty store and defaults in a fresh home.
class Profile : public modeltest::ModelTest {
protected:
    // Declared ahead of the window and the controllers, so it is destroyed after them.
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<MyProfileController> profile = std::make_shared<MyProfileController>();
    // Empty until a test or openProfileTab fills it, and clicks() reads it without a check.
    // Another emplace starts over with a new recorder.
    std::optional<audio::SoundRecorder> sounds;

    // Shows the tabs with the first one selected, then opens the profile tab by a tap.
    void openProfileTab() {
        tabs = std::make_shared<TabBarController>();
        std::vector<std::shared_ptr<ui::ViewController>> controllers;
        for (int i = 0; i < 4; ++i) {
            auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
            std::shared_ptr<ui::ViewController> screen = profile;
            // The first three tabs get plain screens, each with an item of its own; the profile
            // screen brings its item along.
            if (i < 3) {
                auto plain = std::make_shared<ViewController>();
                plain->setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
                    "Tab", gfx::Image::named("glass"), gfx::Image::named("glass_selected")));
                screen = plain;
            }
            nc->setViewControllers({screen});
            controllers.push_back(nc);
        }
        tabs->setViewControllers(std::move(controllers));
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        host.runFor(0.05);
        // Made after the tabs are up but before the tap, so it catches the clicks the rulers make
        // while the profile's view loads.
        sounds.emplace();
        host.tap(tabX(3), kTabY);
        host.runFor(0.5);
    }
    // Any other tab would do; what matters is that the profile screen disappears, as that sets off
    // the copy onto the active period.
    void leaveProfileTab() {
        host.tap(tabX(0), kTabY);
        host.runFor(0.5);
    }
    // In the order of their type numbers 0 to 3, which is also top to bottom, so one index serves
    // here and in rulerMiddleY. The pointers are null while the view is not loaded, and a reload
    // brings new ones, so a kept copy goes stale.
    std::vector<std::shared_ptr<TQSideScrollView>> rulers() const {
        return {profile->genderSelectionView(), profile->weightSelectionView(), profile->lengthSelectionView(),
                profile->ageSelectionView()};
    }
    int clicks() const {
        int n = 0;
        // Counts the rulers' click alone, so other recorded sounds, such as one from a tab tap, do
        // not disturb the number.
        for (const auto& play : sounds->plays())
            if (play.fileName == "klick.caf") ++n;
        return n;
    }
    // Weight in kilograms, height in metres and age in years, so 1.83 is what the ruler shows as
    // "183 cm". The numbers are stored as floats, the type the screen writes too.
    static void storeProfile(bool male, float weight, float height, float age) {
        defaults().setObject("kMaleKey", fnd::Value(male));
        defaults().setObject("KWeightKey", fnd::Value(weight));
        defaults().setObject("kLengthKey", fnd::Value(height));
        defaults().setObject("KAgeKey", fnd::Value(age));
    }
    // Weight, height and age differ from every profile the tests store, so 55 afterwards means
    // that nothing was copied. The user is not saved here; a test that needs it on disk saves it
    // itself.
    static std::shared_ptr<User> makeUser(bool active, fnd::Date created = test::kStart) {
        auto user = store::createEntity<User>();
        user->setActive(active);
        user->setCreationDate(created);
        user->setMale(false);
        user->setWeight(55.0f);
        user->setHeight(1.6f);
        user->setAge(40.0f);
        return user;
    }
    // An absent key gives an empty optional, which the tests use to tell "never written" from a
    // stored zero or false.
    static std::optional<fnd::Value> stored(const char* key) { return defaults().objectForKey(key); }
};

TEST_F(Profile, IsTheProfilTabWithTheCogwheelAndStaysInPortrait) {
    EXPECT_EQ(profile->title(), "Profil");
    ASSERT_NE(profile->customTabBarItem(), nullptr);
    EXPECT_EQ(profile->customTabBarItem()->title(), "Profil");
    EXPECT_EQ(profile->customTabBarItem()->image(), gfx::Image::named("cogwheel"));
    EXPECT_EQ(profile->customTabBarItem()->selectedImage(), gfx::Image::named("cogwheel_selected"));
    EXPECT_NE(profile->customTabBarItem()->image(), nullptr);
    EXPECT_TRUE(profile->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(profile->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(profile->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    // Whatever interface file it is given, it loads its own.
    EXPECT_EQ(MyProfileController("Other").nibName(), "MyProfileController");
}

TEST_F(Profile, ShowsFourRulersUnderEachOtherWithoutTheNavigationBar) {
    storeProfile(true, 82, 1.83f, 34);
    openProfileTab();
    ASSERT_TRUE(profile->isOnScreen());
    EXPECT_TRUE(tabs->selectedIndex() == 3);
    const auto* nav = profile->navigationController();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->isNavigationBarHidden());

    const auto all = rulers();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(all[row], nullptr);
        EXPECT_EQ(all[row]->type(), row);
        EXPECT_EQ(all[row]->superview(), profile->scrollView().get());
        EXPECT_EQ(all[row]->frame(), Rect(0, 50.0f + 86.0f * static_cast<float>(row), 320, 76));
        // Compared as the delegate base, since that part of the controller may lie at another
        // address than the controller itself.
        EXPECT_EQ(all[row]->delegate().get(), static_cast<TQSideScrollViewDelegate*>(profile.get()));
        EXPECT_TRUE(host::Headless::isVisible(*all[row]->textViewLabel()));
        // rulerMiddleY includes the 20-point status bar, so this also shows that the screen's view
        // starts right below it, with no navigation bar in between.
        EXPECT_EQ(host::Headless::screenFrame(*all[row]).y(), rulerMiddleY(row) - 38);
    }
    EXPECT_TRUE(all[0]->switchOnTap());
    EXPECT_NE(profile->buttonView(), nullptr);
}

TEST_F(Profile, OpeningShowsTheStoredProfileWritesNothingAndClicksForEveryRulerNotAtItsStart) {
    // A weight with a fraction is cut, not rounded; the stored objects stay as they are.
    defaults().setObject("kMaleKey", fnd::Value(true));
    // Stored as a double on purpose, while the screen writes floats: if opening wrote the value
    // back, the type checked below would no longer be Double.
    defaults().setObject("KWeightKey", fnd::Value(82.9));
    defaults().setObject("kLengthKey", fnd::Value(1.83f));
    defaults().setObject("KAgeKey", fnd::Value(34.6f));
    openProfileTab();
    const auto all = rulers();
    EXPECT_EQ(text(*all[0]), "MAN");
    EXPECT_EQ(text(*all[1]), "82 kg");
    EXPECT_EQ(text(*all[2]), "183 cm");
    EXPECT_EQ(text(*all[3]), "34 år");
    // The sex ruler says "MAN" but stands at index 0 ("KVINNA").
    EXPECT_EQ(all[0]->scrollView()->contentOffset().x, 0);
    EXPECT_EQ(all[0]->currentIndex(), 0);

    EXPECT_EQ(stored("KWeightKey")->type(), fnd::Value::Type::Double);
    EXPECT_EQ(stored("KWeightKey")->numberValue(), 82.9);
    EXPECT_EQ(stored("KAgeKey")->floatValue(), 34.6f);
    EXPECT_EQ(stored("kLengthKey")->floatValue(), 1.83f);
    EXPECT_TRUE(stored("kMaleKey")->boolValue());
    // A man: four clicks; a woman's sex ruler stays at index 0 and is silent.
    EXPECT_EQ(clicks(), 4);

    auto woman = std::make_shared<MyProfileController>();
    defaults().setObject("kMaleKey", fnd::Value(false));
    // Starts the count afresh for the second screen. Its view is loaded without a window, and that
    // alone makes the weight, height and age rulers click: three.
    sounds->clear();
    woman->view();
    EXPECT_EQ(text(*woman->genderSelectionView()), "KVINNA");
    EXPECT_EQ(clicks(), 3);
}

// Heights stored in metres as the screen writes them (centimetres / 100 in single
// precision, often just below the whole number), also at both ends of the range.
TEST_F(Profile, AWholeCentimetreTheScreenStoredShowsAgainAsItself) {
    // A plain cut, as the weight gets, would turn a height just below 183 into "182 cm". Every
    // value here must come back as it went in. 50 and 220 are the ends of the ruler.
    for (int cm : {50, 53, 105, 117, 129, 170, 183, 210, 219, 220}) {
        SCOPED_TRACE(cm);
        defaults().setObject("kLengthKey", fnd::Value(static_cast<float>(cm) / 100.0f));
        // A new controller for each height, because the stored value is read when the view loads.
        auto screen = std::make_shared<MyProfileController>();
        screen->view();
        EXPECT_EQ(text(*screen->lengthSelectionView()), std::to_string(cm) + " cm");
    }
}

TEST_F(Profile, ProfileValuesAtTheTopOfTheRangesShowAsNumbersNotAsNames) {
    // The weight, height and age rulers have their highest number at index 0. Placing them at 220,
    // 220 and 120 therefore moves nothing and makes no click.
    storeProfile(true, 220, 2.2f, 120);
    auto screen = std::make_shared<MyProfileController>();
    // Without openProfileTab there is no recorder yet, and it has to exist before view() sets the
    // rulers.
    sounds.emplace();
    screen->view();
    EXPECT_EQ(text(*screen->weightSelectionView()), "220 kg");
    EXPECT_EQ(text(*screen->lengthSelectionView()), "220 cm");
    EXPECT_EQ(text(*screen->ageSelectionView()), "120 år");
    // Only the sex ruler left index 0.
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(stored("KWeightKey")->floatValue(), 220.0f);
}

TEST_F(Profile, WithAnEmptyProfileTheRulersShowTheEndsAndNothingIsWrittenUntilOneMoves) {
    openProfileTab();
    const auto all = rulers();
    // With no keys the numeric rulers stand at their lowest values, the far end from index 0, and
    // the sex ruler at "KVINNA".
    EXPECT_EQ(text(*all[0]), "KVINNA");
    EXPECT_EQ(text(*all[1]), "40 kg");
    EXPECT_EQ(text(*all[2]), "50 cm");
    EXPECT_EQ(text(*all[3]), "18 år");
    for (const char* key : {"kMaleKey", "KWeightKey", "kLengthKey", "KAgeKey"}) EXPECT_FALSE(stored(key)) << key;

    // A tap on the sex ruler writes its key, and only that one.
    host.tap(260, rulerMiddleY(0));
    host.runFor(0.5);
    EXPECT_EQ(text(*all[0]), "MAN");
    EXPECT_TRUE(stored("kMaleKey")->boolValue());
    for (const char* key : {"KWeightKey", "kLengthKey", "KAgeKey"}) EXPECT_FALSE(stored(key)) << key;
}

TEST_F(Profile, TheSexRulerOfAManTogglesFromItsPositionAndWritesTheKey) {
    storeProfile(true, 80, 1.8f, 30);
    openProfileTab();
    auto gender = profile->genderSelectionView();
    // The ruler says "MAN" but stands at index 0. The first tap therefore moves it to index 1,
    // which is "MAN" again, and just the second tap brings it back to 0, "KVINNA". The key follows
    // the position reached: true, then false.
    host.tap(60, rulerMiddleY(0));
    host.runFor(0.5);
    EXPECT_EQ(gender->currentIndex(), 1);
    EXPECT_EQ(text(*gender), "MAN");
    EXPECT_EQ(stored("kMaleKey")->type(), fnd::Value::Type::Bool);
    EXPECT_TRUE(stored("kMaleKey")->boolValue());

    host.tap(60, rulerMiddleY(0));
    host.runFor(0.5);
    EXPECT_EQ(text(*gender), "KVINNA");
    EXPECT_EQ(stored("kMaleKey")->type(), fnd::Value::Type::Bool);
    EXPECT_FALSE(stored("kMaleKey")->boolValue());
}

TEST_F(Profile, AStepOnEachRulerWritesItsKeyInItsUnit) {
    storeProfile(false, 70, 1.7f, 25);
    openProfileTab();
    // One tap at the right of a ruler raises it by one, so 70 kg becomes 71. The expected value is
    // in the unit of the key, not of the text shown.
    struct Case {
        int row;
        const char* key;
        const char* shown;
        float value;
    };
    const Case cases[] = {
        {1, "KWeightKey", "71 kg", 71.0f},
        {2, "kLengthKey", "171 cm", 171.0f / 100.0f},
        {3, "KAgeKey", "26 år", 26.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        host.tap(260, rulerMiddleY(c.row));
        host.runFor(0.5);
        EXPECT_EQ(text(*rulers()[c.row]), c.shown);
        auto value = stored(c.key);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type(), fnd::Value::Type::Float);
        EXPECT_EQ(value->floatValue(), c.value);
    }
}

TEST_F(Profile, DraggingTheWeightRulerWritesTheKeyAtEveryStepOnTheWay) {
    storeProfile(true, 70, 1.8f, 30);
    openProfileTab();
    auto weight = profile->weightSelectionView();
    // A finger moving rightwards a point at a time raises the weight; the stored value
    // follows what the ruler shows all the way.
    const float y = rulerMiddleY(1);
    float x = 100;
    host.touchDown(x, y);
    std::vector<float> seen;
    // Stops as soon as 75 shows; the limit on x ends the loop after 100 points should the ruler
    // never get there.
    while (text(*weight) != "75 kg" && x < 200) {
        x += 1;
        host.runFor(1.0 / 60);
        host.touchMove(x, y);
        auto value = stored("KWeightKey");
        if (!value) continue;
        // Checked at every move: the whole part of the stored number must be the one on the ruler
        // at that moment.
        EXPECT_EQ(std::to_string(static_cast<int>(value->floatValue())) + " kg", text(*weight));
        // Notes a value just when it differs from the last one, so a skipped step or a step back
        // would show up in the list.
        if (seen.empty() || seen.back() != value->floatValue()) seen.push_back(value->floatValue());
    }
    // Holds the finger still before lifting it, so that the release has no speed left to carry the
    // ruler past 75.
    host.runFor(0.3);
    host.touchUp(x, y);
    host.runFor(0.5);
    // The first report comes as the ruler starts to move, still within 70.
    EXPECT_EQ(seen, (std::vector<float>{70, 71, 72, 73, 74, 75}));
    EXPECT_EQ(stored("KWeightKey")->floatValue(), 75.0f);
}

TEST_F(Profile, LeavingTheTabCopiesTheStoredProfileOntoTheActivePeriodWithoutSavingOrRollingOver) {
    // Over six hours old and without drinks: a period that a rollover would replace.
    auto user = makeUser(true, test::kStart - 7 * 3600.0);
    auto archived = makeUser(false);
    // Puts the old profile on disk, the state the last check reads back, and leaves the context
    // clean, so that changes found later stem from leaving the tab.
    ASSERT_TRUE(store::saveDefaultContext());
    storeProfile(true, 82, 1.83f, 34);

    openProfileTab();
    leaveProfileTab();
    EXPECT_FALSE(profile->isOnScreen());
    EXPECT_EQ(user->male(), true);
    EXPECT_EQ(user->weight(), 82.0f);
    EXPECT_EQ(user->height(), 1.83f);
    EXPECT_EQ(user->age(), 34.0f);
    EXPECT_EQ(user->active(), true);
    // Still the two users made above: no new period has been added.
    EXPECT_EQ(store::findAll<User>().size(), 2u);
    // The archived period keeps its own copy.
    EXPECT_EQ(archived->weight(), 55.0f);
    // Nothing was saved: the store on disk still has the old profile.
    EXPECT_TRUE(store::defaultContext().hasChanges());
    // Closing and reopening the store makes the next lookup read from disk rather than return the
    // object changed in memory.
    store::closeDefaultStore();
    ASSERT_TRUE(store::setupDefaultStore());
    auto reread = store::findFirstByAttribute<User>("active", true);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->weight(), 55.0f);
}

TEST_F(Profile, AChangedRulerReachesTheActivePeriodWhenTheTabIsLeft) {
    auto user = makeUser(true);
    storeProfile(false, 70, 1.7f, 25);
    openProfileTab();
    host.tap(60, rulerMiddleY(0));  // to "MAN"
    host.runFor(0.5);
    host.tap(260, rulerMiddleY(2));  // to 171 cm
    host.runFor(0.5);
    // The ruler has written the default by now, but the user keeps its old value while the tab is
    // open.
    EXPECT_EQ(user->male(), false);  // not before the tab is left
    leaveProfileTab();
    EXPECT_EQ(user->male(), true);
    EXPECT_EQ(user->height(), 171.0f / 100.0f);
    // A ruler nobody touched is copied as well: the weight goes from 55 to the stored 70.
    EXPECT_EQ(user->weight(), 70.0f);
}

TEST_F(Profile, LeavingWithAbsentOrDamagedKeysEmptiesTheActivePeriodsProfile) {
    auto user = makeUser(true);
    // A text where a number belongs; the other three keys are absent. Both cases are treated
    // alike, by the ruler, which shows its lowest value, and by the copy.
    defaults().setObject("KWeightKey", fnd::Value(std::string("sjuttio")));
    openProfileTab();
    EXPECT_EQ(text(*profile->weightSelectionView()), "40 kg");
    leaveProfileTab();
    // The old values of the user, such as 55 kg, are cleared and not kept when the defaults have
    // nothing usable.
    EXPECT_EQ(user->male(), std::nullopt);
    EXPECT_EQ(user->weight(), std::nullopt);
    EXPECT_EQ(user->height(), std::nullopt);
    EXPECT_EQ(user->age(), std::nullopt);
    // The store takes the emptied period.
    EXPECT_TRUE(store::saveDefaultContext());
}

TEST_F(Profile, WithoutAnActivePeriodLeavingChangesNothing) {
    auto archived = makeUser(false);
    // Saved first, since a newly made user would itself count as an unsaved change and spoil the
    // last check.
    ASSERT_TRUE(store::saveDefaultContext());
    storeProfile(true, 90, 1.9f, 50);
    openProfileTab();
    leaveProfileTab();
    EXPECT_EQ(store::findAll<User>().size(), 1u);
    EXPECT_EQ(archived->weight(), 55.0f);
    EXPECT_FALSE(store::defaultContext().hasChanges());
}

TEST_F(Profile, AReloadedViewGetsNewRulersFromTheStoredProfile) {
    storeProfile(false, 60, 1.65f, 45);
    profile->view();
    // A weak pointer, because a shared one would keep the ruler alive. That it has expired shows
    // that neither the controller nor a view still holds it.
    std::weak_ptr<TQSideScrollView> old = profile->weightSelectionView();
    profile->simulateMemoryWarning();
    EXPECT_FALSE(profile->isViewLoaded());
    EXPECT_EQ(profile->scrollView(), nullptr);
    EXPECT_EQ(profile->buttonView(), nullptr);
    EXPECT_EQ(profile->weightSelectionView(), nullptr);
    EXPECT_TRUE(old.expired());

    // Changed while no view is loaded: 64 instead of 60 proves that the new rulers read the
    // defaults again and do not carry over the old position.
    defaults().setObject("KWeightKey", fnd::Value(64.0f));
    profile->view();
    ASSERT_NE(profile->weightSelectionView(), nullptr);
    EXPECT_EQ(text(*profile->weightSelectionView()), "64 kg");
    EXPECT_EQ(profile->weightSelectionView()->superview(), profile->scrollView().get());
}

TEST(ProfileFile, LoadsWithItsOutlets) {
    auto owner = std::make_shared<MyProfileController>();
    // Loads the file straight into an owner, without going through view(). A failure throws, and
    // the outlets checked next are the ones the loader has set.
    EXPECT_NO_THROW(ui::InterfaceLoader::loadOrThrow(MyProfileController::kInterfaceName, owner.get()));
    EXPECT_NE(owner->scrollView(), nullptr);
    EXPECT_NE(owner->buttonView(), nullptr);
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

}  // namespace
