/*
 * Opens information pages on a headless phone and checks what a user meets there: the bar, the
 * back button, the text, the scrolling and the sounds. The usual test puts a controller in a
 * navigation stack, calls openPage, which plays a sound and pushes the page, and runs the clock
 * until the slide is over. What lies beneath the page matters for the bar: an opener sets it
 * hidden or shown each time it appears, while a plain controller leaves it alone. The last test
 * loads the interface file without a phone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/KitInterfaceClasses.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "screens/InformationContentController.h"
#include "tests/screens/InfoPhone.h"
#include "tests/support/TestEnv.h"

namespace {

using infotest::barOnScreen;
using infotest::leftBarButton;
using Plays = std::vector<std::pair<std::string, float>>;

// Each page's heading: the title of its row in the Information list.
const char* const kHeadings[] = {"VARFÖR APPEN INTE KAN\nANVÄNDAS FÖR ATT SE\nNÄR MAN KAN KÖRA BIL",
                                 "FÖRDELARNA MED\nATT HÅLLA SIG UNDER\n0,6 PROMILLE",
                                 "KONSTEN ATT MINIMERA\nRISKERNA MED ALKOHOL", "OM PROMILLEBERÄKNINGEN"};

// Gathers the labels of a view and of everything below it, parents before children and siblings in
// subview order; the view itself counts if it is a label. The text test takes this order as the
// reading order. The pointers own nothing, so they last only as long as the views.
std::vector<ui::Label*> labelsIn(ui::View& view) {
    std::vector<ui::Label*> out;
    if (auto* label = dynamic_cast<ui::Label*>(&view)) out.push_back(label);
    for (auto& sub : view.subviews())
        for (auto* l : labelsIn(*sub)) out.push_back(l);
    return out;
}

class InfoPage : public ::testing::Test {
protected:
    infotest::Phone phone;

    // An opener in its navigation stack, on screen.
    std::shared_ptr<ui::NavigationController> showOpener(std::shared_ptr<infotest::Opener> opener) {
        return phone.showInNavigation(std::move(opener));
    }
};

TEST_F(InfoPage, OpenedFromAScreenWithoutBarShowsTheBarAndTheWideBackButtonWhileOnScreen) {
    auto opener = std::make_shared<infotest::Opener>(false);
    auto nc = showOpener(opener);
    ASSERT_FALSE(barOnScreen(*nc));

    auto page = InformationContentController::openPage(*opener, 3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(phone.plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    EXPECT_EQ(nc->topViewController(), page.get());
    EXPECT_TRUE(page->pushedAsInfoView());
    EXPECT_EQ(page->selectedPage(), 3);
    // The bar slides in with the page.
    EXPECT_FALSE(nc->isNavigationBarHidden());
    // The hidden flag changes at once, but the bar needs the slide's time to reach its place, so
    // barOnScreen is asked only afterwards.
    phone.host.runFor(0.5);
    EXPECT_TRUE(barOnScreen(*nc));

    ui::Button* back = leftBarButton(*page);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size, (gfx::Size{110, 40}));
    EXPECT_EQ(back->imageForState(ui::ControlStateNormal), gfx::Image::named("generic_backbutton"));
    EXPECT_EQ(back->imageEdgeInsets(), (gfx::EdgeInsets{0, 8, 0, 0}));
    EXPECT_TRUE(host::Headless::isVisible(*back));

    // Back: its sound, a pop, and the bar leaves with the page.
    phone.sounds.clear();
    phone.host.tap(*back);
    EXPECT_EQ(phone.plays(), (Plays{{"back.wav.caf", 0.02f}}));
    phone.host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), opener.get());
    EXPECT_EQ(nc->viewControllers().size(), 1u);
    EXPECT_TRUE(nc->isNavigationBarHidden());
    EXPECT_FALSE(barOnScreen(*nc));
    // The navigation stack was the page's only owner.
    std::weak_ptr<InformationContentController> gone = page;
    // After the pop this test's pointer is the last one expected; once it is reset, the weak
    // pointer shows whether anything else still keeps the page alive.
    page.reset();
    EXPECT_TRUE(gone.expired());
}

// This opener shows its bar whenever it appears, so going back has to end with the bar visible,
// unlike in the test above.
TEST_F(InfoPage, AnOpenerThatShowsItsBarHasItAgainAfterThePage) {
    auto opener = std::make_shared<infotest::Opener>(true);
    auto nc = showOpener(opener);
    InformationContentController::openPage(*opener, 2);
    phone.host.runFor(0.5);
    ASSERT_TRUE(barOnScreen(*nc));
    phone.host.tap(*leftBarButton(*nc->topViewController()));
    phone.host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), opener.get());
    EXPECT_FALSE(nc->isNavigationBarHidden());
    EXPECT_TRUE(barOnScreen(*nc));
}

TEST_F(InfoPage, APageOfTheInformationListLeavesTheBarAsItIsAndHasTheNarrowButton) {
    // A list that never touches the bar itself.
    auto list = std::make_shared<ViewController>();
    auto nc = phone.showInNavigation(list);
    ASSERT_TRUE(barOnScreen(*nc));
    // The false makes this a page of the list rather than an info view: the back button is 60
    // points wide instead of 110, and the page leaves the bar's state alone.
    auto page = InformationContentController::openPage(*list, 0, false);
    EXPECT_EQ(phone.plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
    phone.host.runFor(0.5);
    EXPECT_FALSE(page->pushedAsInfoView());
    EXPECT_TRUE(barOnScreen(*nc));
    ui::Button* back = leftBarButton(*page);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size, (gfx::Size{60, 40}));
    EXPECT_EQ(back->imageForState(ui::ControlStateNormal), gfx::Image::named("info_backbutton"));
    EXPECT_EQ(back->imageEdgeInsets(), (gfx::EdgeInsets{0, 8, 0, 0}));

    // Hidden by someone else meanwhile, the bar stays hidden as the page leaves.
    nc->setNavigationBarHidden(true, false);
    // Called directly because the button sits in the bar that was just hidden, where it can't be
    // tapped.
    page->backButtonPushed(nullptr);
    phone.host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), list.get());
    EXPECT_TRUE(nc->isNavigationBarHidden());
}

TEST_F(InfoPage, EachNumberShowsItsPageInTheScrollViewAt320Wide) {
    auto opener = std::make_shared<infotest::Opener>(false);
    auto nc = showOpener(opener);
    // Each round pushes a new page and pops it again, so the opener is on top when the next
    // begins. kHeadings is indexed by the same number and needs an entry for each page.
    for (int n = 0; n < InformationContentController::kPageCount; ++n) {
        SCOPED_TRACE(n);
        auto page = InformationContentController::openPage(*opener, n);
        phone.host.runFor(0.5);
        const auto& scroll = page->scrollView();
        ASSERT_NE(scroll, nullptr);
        std::shared_ptr<ui::View> shown = page->selectedPageView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->superview(), scroll.get());
        EXPECT_EQ(scroll->subviews().back(), shown);
        EXPECT_EQ(shown->frame().origin, (gfx::Point{0, 0}));
        EXPECT_EQ(scroll->contentSize(), (gfx::Size{320, shown->frame().height()}));
        // Only the chosen page is in the scroll view, and its heading is on screen.
        for (const auto& other : {page->firstInfoPage(), page->secondInfoPage(), page->thirdInfoPage(),
                                  page->fourthInfoPage()})
            EXPECT_EQ(other->superview() != nullptr, other == shown);
        auto heading = phone.host.findWithText(kHeadings[n]);
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(host::Headless::isVisible(*heading));
        page->backButtonPushed(nullptr);
        phone.host.runFor(0.5);
    }
}

TEST_F(InfoPage, EveryPageShowsAllOfItsTextAndScrollsToItsEnd) {
    auto opener = std::make_shared<infotest::Opener>(false);
    auto nc = showOpener(opener);
    for (int n = 0; n < InformationContentController::kPageCount; ++n) {
        SCOPED_TRACE(n);
        auto page = InformationContentController::openPage(*opener, n);
        phone.host.runFor(0.5);
        auto shown = page->selectedPageView();
        auto labels = labelsIn(*shown);
        ASSERT_GE(labels.size(), 3u);
        float previousBottom = 0;
        for (auto* label : labels) {
            SCOPED_TRACE(label->text());
            EXPECT_FALSE(label->text().empty());
            // Measures the height the text needs at the label's present width. A label lower than
            // that would cut its text off.
            gfx::Size needed = label->sizeThatFits({label->frame().width(), 0});
            // Whole text, no truncation, inside the page, in reading order without overlap.
            EXPECT_LE(needed.height, label->frame().height()) << "needs " << needed.height;
            EXPECT_GE(label->frame().y(), previousBottom);
            EXPECT_LE(label->frame().maxY(), shown->frame().height());
            EXPECT_LE(label->frame().maxX(), 320);
            previousBottom = label->frame().maxY();
        }
        // Dragging up brings the end of the page into view.
        const auto& scroll = *page->scrollView();
        // The furthest offset: content 900 points high in bounds of 400, for example, ends at 500,
        // while content lower than the bounds stays at 0.
        float end = std::max(0.0f, scroll.contentSize().height - scroll.bounds().height());
        // Each drag moves the finger up 280 points, 1120 in all. The 3 s that follow let the
        // scrolling come to rest before the offset is read.
        for (int i = 0; i < 4; ++i) phone.host.drag({160, 400}, {160, 120}, 0.3);
        phone.host.runFor(3);
        EXPECT_NEAR(scroll.contentOffset().y, end, 0.5f);
        page->backButtonPushed(nullptr);
        phone.host.runFor(0.5);
    }
}

TEST_F(InfoPage, ANumberWithoutAPageLeavesTheScrollViewEmpty) {
    auto opener = std::make_shared<infotest::Opener>(false);
    auto nc = showOpener(opener);
    // Seven is past the last page, so none is chosen and the content height is 0, but the
    // controller is still pushed and has its back button.
    auto page = InformationContentController::openPage(*opener, 7);
    phone.host.runFor(0.5);
    ASSERT_NE(page->scrollView(), nullptr);
    EXPECT_EQ(page->selectedPageView(), nullptr);
    // Subviews without a label are accepted too, so the check is about page text and not about
    // whatever else the scroll view may hold.
    EXPECT_TRUE(page->scrollView()->subviews().empty() ||
                labelsIn(*page->scrollView()).empty());
    EXPECT_EQ(page->scrollView()->contentSize(), (gfx::Size{320, 0}));
    // It still goes back.
    phone.host.tap(*leftBarButton(*page));
    phone.host.runFor(0.5);
    EXPECT_EQ(nc->topViewController(), opener.get());
}

TEST_F(InfoPage, WithoutANavigationStackOnlyTheSoundPlays) {
    auto loosePtr = std::make_shared<infotest::Opener>(false);
    // The opener is the window's root itself, so there is no navigation controller to push onto.
    // openPage then returns null, though its sound still plays.
    phone.show(loosePtr);
    EXPECT_EQ(InformationContentController::openPage(*loosePtr, 1), nullptr);
    EXPECT_EQ(phone.plays(), (Plays{{"menyval.wav.caf", 0.02f}}));
}

TEST_F(InfoPage, AReloadedViewChoosesAndAddsThePageAgain) {
    auto opener = std::make_shared<infotest::Opener>(false);
    auto nc = showOpener(opener);
    auto page = InformationContentController::openPage(*opener, 1);
    phone.host.runFor(0.5);
    // Covered by another screen, the page's view goes through an unload.
    nc->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    phone.host.runFor(0.1);
    // The unload clears the outlets, so views fetched from the page earlier are out of date and
    // have to be asked for again after the reload.
    page->simulateMemoryWarning();
    ASSERT_FALSE(page->isViewLoaded());
    EXPECT_EQ(page->scrollView(), nullptr);
    EXPECT_EQ(page->secondInfoPage(), nullptr);

    nc->popViewControllerAnimated(true);
    phone.host.runFor(0.5);
    ASSERT_TRUE(page->isViewLoaded());
    // The chosen number, 1, outlives the view, so the reload picks the second page again and puts
    // it into the new scroll view.
    auto shown = page->secondInfoPage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->superview(), page->scrollView().get());
    EXPECT_EQ(page->scrollView()->contentSize(), (gfx::Size{320, shown->frame().height()}));
    EXPECT_EQ(leftBarButton(*page)->frame().size, (gfx::Size{110, 40}));
}

TEST(InfoPageFile, LoadsWithItsFiveOutletsAndFourPagesOutsideTheView) {
    registerKitInterfaceClasses();
    InformationContentController::registerInterfaceClasses();
    auto owner = std::make_shared<InformationContentController>();
    // Loads the file straight onto a bare owner, without openPage, so the pages are seen as the
    // file leaves them: set in their outlets but not yet added to the scroll view.
    auto top = ui::InterfaceLoader::loadOrThrow(InformationContentController::kInterfaceName, owner.get());
    EXPECT_EQ(top.size(), 5u);
    ASSERT_NE(owner->scrollView(), nullptr);
    for (const auto& page : {owner->firstInfoPage(), owner->secondInfoPage(), owner->thirdInfoPage(),
                             owner->fourthInfoPage()}) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->superview(), nullptr);
        EXPECT_EQ(page->frame().width(), 320);
    }
}

}  // namespace
