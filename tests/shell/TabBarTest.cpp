/*
 * Checks the drawn tab bar that lies over the platform's own: its layout, its selection, its
 * sounds, its dark cover and how often it is built. Most tests show the app's four tabs on a
 * headless phone, tap in screen points and compare the controller's index with what the bar draws.
 * Frames and alpha give the values a view is heading for, while the layer's presentation gives
 * what is on screen at that moment, so animation checks read both and run the host's time between
 * them. The later tests build their own tabs or a bar alone.
 */
#include <gtest/gtest.h>

#include "platform/audio/SoundRecorder.h"
#include "platform/ui/Label.h"
#include "tests/shell/Phone.h"
#include "tests/support/TestEnv.h"

namespace {

using shelltest::appTabs;
using shelltest::drawnBarCount;

// Screen points: the platform's tab bar fills the bottom 49 points of the window.
constexpr float kTabY = 455;
// The middle of an 80-point tab: tab 2 spans x 160 to 240, so this gives 200.
float tabX(int i) { return 40.0f + 80.0f * static_cast<float>(i); }

class TabBar : public ::testing::Test {
protected:
    shelltest::Phone phone;
    std::shared_ptr<TabBarController> tabs = appTabs();
    audio::SoundRecorder sounds;

    void SetUp() override { phone.show(tabs); }
    CustomTabBar& bar() { return *tabs->customTabBar(); }
    // The frame's left edge, which takes its final value as soon as the selection changes.
    float backgroundX() { return bar().selectedItemBackground()->frame().x(); }
    // The left edge as shown in mid-slide. A layer's position is taken as its centre, so half the
    // width comes off: a 70-point layer at position 118 starts at 83.
    float shownBackgroundX() {
        auto& layer = *bar().selectedItemBackground()->layer();
        auto v = layer.presentation();
        return v.position.x - v.bounds.width() / 2;
    }
};

TEST_F(TabBar, ShowsTheUpperCaseTitlesWithTheFirstTabSelected) {
    ASSERT_NE(tabs->customTabBar(), nullptr);
    std::vector<std::string> titles;
    for (auto& label : bar().labels()) titles.push_back(label->text());
    EXPECT_EQ(titles, (std::vector<std::string>{"PROMILLE", "HISTORIK", "INFORMATION", "PROFIL"}));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& label = *bar().labels()[i];
        // All titles are white; only the alpha tells the selected one (1.0) from the rest (0.4).
        EXPECT_EQ(label.textColor(), gfx::Color::white(1.0f, i == 0 ? 1.0f : 0.4f));
        EXPECT_EQ(bar().imageViews()[i]->isHighlighted(), i == 0);
        // 100 points wide, centred over its 80-point tab.
        EXPECT_EQ(label.frame(), gfx::Rect(-10, bar().frame().height() - 23, 100, 16));
        EXPECT_EQ(bar().tabViews()[i]->frame(), gfx::Rect(80.0f * i, 0, 80, bar().frame().height()));
    }
    EXPECT_EQ(backgroundX(), 3);
    // The bar reaches 12 points above the platform's bar and covers it to the bottom.
    EXPECT_EQ(host::Headless::screenFrame(bar()), gfx::Rect(0, 480 - 61, 320, 61));
    EXPECT_EQ(drawnBarCount(*tabs), 1);
}

TEST_F(TabBar, ATapOnAnotherTabPlaysTheTabSoundOnceAndSlidesTheSelection) {
    // The background starts 3 points into its tab, so tab i gives 3 + 80 * i.
    const float targets[] = {3, 83, 163, 243};
    // Starting from tab 0, this order makes every tap a change of tab, goes both left and right,
    // and ends on the first tab again.
    for (int i : {2, 1, 3, 0}) {
        SCOPED_TRACE(i);
        // Forgets the previous round's sound, so that the count below is for this tap alone.
        sounds.clear();
        // Must be read before the tap, which moves the frame to its target at once.
        float from = backgroundX();
        phone.host.tap(tabX(i), kTabY);
        EXPECT_EQ(tabs->selectedIndex(), i);
        EXPECT_EQ(bar().selectedIndex(), i);
        ASSERT_EQ(sounds.plays().size(), 1u);
        EXPECT_EQ(sounds.plays()[0].fileName, "menyval.wav.caf");
        EXPECT_FLOAT_EQ(sounds.plays()[0].volume, 0.02f);
        EXPECT_EQ(backgroundX(), targets[i]);
        // On screen it slides there in 0.2 s.
        phone.host.runFor(0.05);
        float shown = shownBackgroundX();
        // After 0.05 s the background has left its old place but not reached the new one; a jump
        // without animation would fail one of these two checks.
        EXPECT_GT(std::abs(shown - from), 0.5f);
        EXPECT_GT(std::abs(shown - targets[i]), 0.5f);
        // Brings the total to 0.25 s, past the end of the slide.
        phone.host.runFor(0.2);
        EXPECT_FLOAT_EQ(shownBackgroundX(), targets[i]);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(bar().imageViews()[k]->isHighlighted(), k == i);
            EXPECT_EQ(bar().labels()[k]->textColor().alpha(), k == i ? 1.0f : 0.4f);
        }
    }
}

TEST_F(TabBar, ATapOnTheSelectedTabPlaysNothingAndMovesNothing) {
    phone.host.tap(tabX(0), kTabY);
    phone.host.runFor(0.3);
    EXPECT_TRUE(sounds.plays().empty());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(backgroundX(), 3);
    // The frame alone would not show an animation that slides from a place to the same place, so
    // the layer is asked for its running animations.
    EXPECT_EQ(bar().selectedItemBackground()->layer()->animationKeys().size(), 0u);
}

TEST_F(TabBar, SelectingInCodeMovesTheDrawnSelectionSilently) {
    tabs->setSelectedIndex(3);
    EXPECT_EQ(bar().selectedIndex(), 3);
    EXPECT_EQ(backgroundX(), 243);
    EXPECT_TRUE(sounds.plays().empty());
    // A tap back on the first tab is a change again and is heard.
    phone.host.tap(tabX(0), kTabY);
    EXPECT_EQ(sounds.plays().size(), 1u);
}

TEST_F(TabBar, TheCoverDarkensTheBarInHalfASecondAndTheTabsStillSwitchUnderIt) {
    ui::View& cover = *bar().tabbarForeground();
    EXPECT_EQ(host::Headless::screenFrame(cover), gfx::Rect(0, 480 - 61, 320, 49));
    tabs->setTabBarHidden(true);
    // The alpha is final at once; the half second shows only in the presentation below.
    EXPECT_EQ(cover.alpha(), 1.0f);
    phone.host.runFor(0.25);
    float half = cover.layer()->presentation().opacity;
    // Wide bounds, so the test asks only that the fade is under way and not for a particular
    // timing curve.
    EXPECT_GT(half, 0.1f);
    EXPECT_LT(half, 0.9f);
    phone.host.runFor(0.3);
    EXPECT_FLOAT_EQ(cover.layer()->presentation().opacity, 1.0f);
    // Tab 1 is not selected, and y 440 lies inside the cover, which spans 419 to 468.
    gfx::Color covered = phone.host.pixel(tabX(1), 440);
    EXPECT_LT(covered.redComponent() + covered.greenComponent() + covered.blueComponent(), 0.03f);

    // The tap at y 455 also lands on the opaque cover, so it must let touches through to the tabs.
    phone.host.tap(tabX(2), kTabY);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(sounds.plays().size(), 1u);

    tabs->setTabBarHidden(false);
    phone.host.runFor(0.5);
    EXPECT_FLOAT_EQ(cover.layer()->presentation().opacity, 0.0f);
}

TEST_F(TabBar, TabPicturesKeepTheirPlaceOverAnyNumberOfLayoutPasses) {
    for (int pass = 0; pass < 4; ++pass) {
        // Marks the bar so that layoutIfNeeded really runs a pass. An offset added to the current
        // frame instead of computed afresh would grow with each round.
        bar().setNeedsLayout();
        bar().layoutIfNeeded();
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(pass);
            EXPECT_EQ(bar().imageViews()[i]->frame().y(), 9);
            EXPECT_EQ(bar().clickAnimationViews()[i]->frame().y(), -5);
            // Image 30 wide centred in the 80-point tab; the click view one point right of centre.
            EXPECT_EQ(bar().imageViews()[i]->frame().x(), 25);
            // (80 - 50) / 2 + 1 = 16 for the 50-point click view.
            EXPECT_EQ(bar().clickAnimationViews()[i]->frame().x(), 16);
        }
        // The platform's bar is 49 points high and this one 61, so it starts at 49 - 61 = -12.
        EXPECT_EQ(bar().frame().y(), -12);
        // The last subview is drawn in front, so the cover must stay last to darken everything
        // else in the bar.
        EXPECT_EQ(bar().subviews().back(), bar().tabbarForeground());
    }
}

TEST(TabBarBuild, ExactlyOneDrawnBarStaysWhateverLoadsTheView) {
    // Tabs given before the view exists: building the bar loads the view, which builds one too.
    auto tabs = appTabs();
    ASSERT_TRUE(tabs->isViewLoaded());
    EXPECT_EQ(drawnBarCount(*tabs), 1);
    EXPECT_EQ(tabs->tabBar().subviews().back(), tabs->customTabBar());

    // Keeping the old bar alive stops a new one from taking its address and comparing equal below.
    auto first = tabs->customTabBar();
    std::vector<std::shared_ptr<ui::ViewController>> same = tabs->viewControllers();
    // Setting even the same controllers builds a new bar, and the old one must leave the
    // platform's bar.
    tabs->setViewControllers(same);
    EXPECT_EQ(drawnBarCount(*tabs), 1);
    EXPECT_NE(tabs->customTabBar(), first);

    // An unload forgets the bar; the next load builds the only one.
    tabs->simulateMemoryWarning();
    ASSERT_FALSE(tabs->isViewLoaded());
    EXPECT_EQ(tabs->customTabBar(), nullptr);
    tabs->view();
    EXPECT_EQ(drawnBarCount(*tabs), 1);
    EXPECT_NE(tabs->customTabBar(), nullptr);
}

TEST(TabBarBuild, ARootScreenWithoutATabItemShowsNil) {
    auto tabs = std::make_shared<TabBarController>();
    auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    nc->setViewControllers({std::make_shared<ui::ViewController>()});
    // Three ways to reach a tab's item: a navigation controller whose root has none, one with no
    // root at all, and a screen that stands without a navigation controller.
    tabs->setViewControllers({nc, NavigationControllerCreator::navigationControllerWithCustomNavBar(),
                              shelltest::tabScreen("Profil", "cogwheel")});
    auto bar = tabs->customTabBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->labels().size(), 3u);
    EXPECT_EQ(bar->labels()[0]->text(), "<NIL>");
    EXPECT_EQ(bar->labels()[1]->text(), "<NIL>");
    EXPECT_EQ(bar->labels()[2]->text(), "PROFIL");
    EXPECT_EQ(bar->imageViews()[0]->image(), nullptr);
    // With no picture to measure, the image view shrinks to nothing.
    EXPECT_EQ(bar->imageViews()[0]->frame().size, (gfx::Size{0, 0}));
}

TEST(CustomTabBarAlone, AnEqualIndexChangesNothingAndTheClickFramesAreTheBundlesTen) {
    CustomTabBar bar({CustomTabBarItem::tabBarItemWithTitleImageSelectedImage("a", nullptr, nullptr),
                      CustomTabBarItem::tabBarItemWithTitleImageSelectedImage("b", nullptr, nullptr)});
    EXPECT_FALSE(bar.isUserInteractionEnabled());
    EXPECT_EQ(bar.frame().height(), 61);
    // Red serves as a marker: any pass that recolours the titles would overwrite it.
    bar.labels()[1]->setTextColor(gfx::Color::red());
    // Index 0 is already selected, so this must return before touching the titles. The change to 1
    // below does recolour them.
    bar.setSelectedIndex(0);
    EXPECT_EQ(bar.labels()[1]->textColor(), gfx::Color::red());
    bar.setSelectedIndex(1);
    EXPECT_EQ(bar.labels()[1]->textColor(), gfx::Color::whiteColor());

    ClickAnimationView& click = *bar.clickAnimationViews()[0];
    EXPECT_EQ(click.frame().size, (gfx::Size{50, 50}));
    ASSERT_EQ(click.animationImages().size(), 10u);
    for (const auto& frame : click.animationImages()) EXPECT_EQ(frame->size(), (gfx::Size{50, 50}));
    click.animateView();
    EXPECT_EQ(click.animationView().animationRepeatCount(), 1);
    EXPECT_EQ(click.animationView().contentMode(), ui::ContentMode::Center);
}

}  // namespace
