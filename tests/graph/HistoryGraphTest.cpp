/*
 * Opens the history curve screen on a headless phone and checks its layout, its scrolling, the
 * times it shows, its navigation and its rebuilding after an unload. The fixture builds an
 * archived period from offsets in seconds, pushes the screen onto a navigation stack over a plain
 * root, and lets host time run so that transitions and layout settle before anything is read.
 * Positions of views with different parents are compared on screen, since their frames have
 * different origins. Sounds are recorded from the moment the screen is open, so a test that plays
 * several in turn has to clear the recorder between them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/TQDrinkScrollView.h"
#include "graph/GraphView.h"
#include "graph/HistoryGraphController.h"
#include "graph/YaxisView.h"
#include "kit/ViewController.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/Locale.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/graphics/Image.h"
#include "platform/host/Headless.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "screens/AddDrinkController.h"
#include "shell/NavigationControllerCreator.h"
#include "tests/model/ModelFixture.h"

namespace {

using gfx::Rect;
using modeltest::kHour;

// kStart is 13:00 in Stockholm on Friday 1 January 2027.
constexpr double kMinute = 60.0;

// The history tab's navigation stack with a plain root screen, on a phone; the screen under
// test is pushed onto it as the history list does.
class HistoryGraph : public modeltest::ModelTest {
protected:
    // Members are built in this order and destroyed in reverse, so the host exists before the
    // window and the controllers and outlives them. They are built before SetUp runs.
    host::Headless host{1};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    std::shared_ptr<ViewController> list = std::make_shared<ViewController>();
    audio::SoundRecorder sounds;

    // The model is set up before any screen is put on the stack. The short run at the end gives
    // the root screen time to show before a test pushes onto it.
    void SetUp() override {
        ModelTest::SetUp();
        nc->setViewControllers({list});
        window->setRootViewController(nc);
        window->makeKeyAndVisible();
        host.runFor(0.05);
    }

    // An archived period of the man, its sessions rebuilt, with drinks at these offsets
    // from kStart.
    std::shared_ptr<User> period(const std::vector<double>& offsets, fnd::Date created = test::kStart) {
        // Drinks are added in the order given, which need not be the order of their dates. The
        // types cycle through 0 to 4, so a sixth drink has type 0 again. The sessions are built
        // from the finished list of drinks, and the period is made inactive as the last step.
        auto user = makeMan(created);
        int type = 0;
        for (double offset : offsets) addDrink(user, at(offset), 4, 0.4f, type++ % 5);
        BACCalculator::updateSessions(user);
        user->setActive(false);
        return user;
    }
    // The half second lets the animated push finish, so frames read afterwards are at rest.
    // Clearing the recorder last means that played() reports just what the test itself sets off.
    std::shared_ptr<HistoryGraphController> open(const std::shared_ptr<User>& user) {
        auto screen = std::make_shared<HistoryGraphController>(user);
        nc->pushViewControllerAnimated(screen, true);
        host.runFor(0.5);
        sounds.clear();
        return screen;
    }
    // Looks at the direct children of the screen's view, in subview order. Views nested deeper,
    // such as the curve inside the scroll view, are not found, so a hit also proves that the view
    // is outside the scrolling content.
    template <class T>
    std::vector<std::shared_ptr<T>> inRoot(HistoryGraphController& screen) {
        std::vector<std::shared_ptr<T>> found;
        for (auto& v : screen.view()->subviews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) found.push_back(t);
        return found;
    }
    // Gives one "file@volume" string per sound, in playing order. std::to_string writes six
    // decimals, so a volume of 0.02f reads "0.020000"; expected strings must be made with the same
    // call.
    std::vector<std::string> played() {
        std::vector<std::string> names;
        for (auto& p : sounds.plays()) names.push_back(p.fileName + "@" + std::to_string(p.volume));
        return names;
    }
};

TEST_F(HistoryGraph, LaysTheCurveBesideAFixedAxisUnderTheDayOfTheFirstSession) {
    // First drink at 21:37 local time, the last at 23:15.
    auto user = period({8 * kHour + 37 * kMinute, 9 * kHour + 10 * kMinute, 10 * kHour + 15 * kMinute});
    auto screen = open(user);
    EXPECT_EQ(nc->topViewController(), screen.get());

    EXPECT_EQ(screen->dateLabel()->text(), "FREDAG 01 JANUARI");
    ASSERT_NE(screen->dateLabel()->font(), nullptr);
    EXPECT_EQ(screen->dateLabel()->font()->fontName(), "DINNextLTPro-Regular");
    EXPECT_EQ(screen->dateLabel()->font()->pointSize(), 18);

    auto graph = screen->graphView();
    ASSERT_NE(graph, nullptr);
    const auto& scroll = *screen->scrollView();
    EXPECT_EQ(graph->superview(), &scroll);
    EXPECT_EQ(graph->frame().origin, (gfx::Point{0, 10}));
    EXPECT_EQ(graph->frame().height(), scroll.frame().height() - 40);
    // 60 points for the hour before the first drink's full hour, plus one point for each minute
    // past it: 21:37 gives 60 + 37 = 97.
    EXPECT_EQ(graph->leftPadding(), 97);
    EXPECT_TRUE(graph->isInHistoryMode());
    EXPECT_FALSE(graph->drawAchievementLine());
    EXPECT_EQ(graph->user(), user);
    // The content is as wide as the samples and their padding require, not as wide as the curve
    // view, whose frame has a least width of its own.
    EXPECT_EQ(scroll.contentSize(), (gfx::Size{static_cast<float>(graph->graphWidth()), scroll.frame().height()}));
    EXPECT_GT(graph->graphWidth(), 320);

    auto axes = inRoot<YaxisView>(*screen);
    ASSERT_EQ(axes.size(), 1u);
    // Level with the curve: its top is the curve's top on screen.
    EXPECT_EQ(axes[0]->frame(), Rect(10, 40, 10, graph->frame().height()));
    // The axis lies in the root view and the curve in the scroll view, so their own y values (40
    // and 10) differ even when they are level. Screen coordinates make them comparable.
    EXPECT_EQ(host::Headless::screenFrame(*axes[0]).y(), host::Headless::screenFrame(*graph).y());

    // The black edge along the right side of the scrolling area, the shading at its foot.
    std::shared_ptr<ui::View> edge;
    // The edge has no accessor, so it is picked out by its colour and its width of 15. It fills
    // the last 15 of the screen's 320 points, hence x 305 below.
    for (auto& v : screen->view()->subviews())
        if (v->backgroundColor() == gfx::Color::black() && v->frame().width() == 15) edge = v;
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->frame(), Rect(305, scroll.frame().y(), 15, scroll.frame().height()));
    auto shades = inRoot<ui::ImageView>(*screen);
    ASSERT_EQ(shades.size(), 2u);
    const float gradientWidth = gfx::Image::named("vertical_gradient")->size().width;
    EXPECT_EQ(shades[0]->image(), gfx::Image::named("vertical_gradient"));
    // The right shading ends where the black edge begins, whatever the width of its image. Both
    // shadings are 20 high and start 24 above the edge's foot, which leaves 4 points under them.
    EXPECT_EQ(shades[0]->frame(), Rect(305 - gradientWidth, edge->frame().maxY() - 24, gradientWidth, 20));
    EXPECT_EQ(shades[1]->image(), gfx::Image::named("vertical_gradient_left"));
    EXPECT_EQ(shades[1]->frame().origin, (gfx::Point{0, edge->frame().maxY() - 24}));
    EXPECT_EQ(shades[1]->frame().height(), 20);

    // The period's drinks in the strip, the screen its delegate.
    EXPECT_EQ(screen->drinkScrollView()->drinkObjectsArray(), user->drinksSortedByDate());
    // The cast gives the address of the screen's delegate base, the type of pointer that the strip
    // hands back.
    EXPECT_EQ(screen->drinkScrollView()->delegate().get(), static_cast<TQDrinkScrollViewDelegate*>(screen.get()));
    EXPECT_TRUE(host::Headless::isVisible(*screen->drinkScrollView()->drinksArray()[0]));

    // The back button in the bar.
    auto item = screen->navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    auto back = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size, (gfx::Size{110, 40}));
    EXPECT_EQ(back->imageForState(ui::ControlStateNormal), gfx::Image::named("history_backbutton"));
    EXPECT_EQ(back->imageEdgeInsets(), (gfx::EdgeInsets{0, 8, 0, 0}));
}

// Cases for the left padding: 22:00 exactly gives 60, and 22:59:59 gives 60 + 59 = 119, the
// seconds being dropped. The padding therefore runs from 60 to 119.
struct Padding {
    double firstDrink;  // seconds after kStart (13:00 local)
    int leftPadding;
};

TEST_F(HistoryGraph, TheCurveStartsAtTheFullHourBeforeTheFirstDrink) {
    for (auto c : {Padding{8 * kHour + 37 * kMinute, 97}, Padding{9 * kHour, 60},
                   Padding{9 * kHour + 59 * kMinute + 59, 119}}) {
        SCOPED_TRACE(c.leftPadding);
        // The later drink is added first, so the padding has to come from the earliest date and
        // not from the order of adding. In the first case the later drink, at 22:07, would give 67
        // instead of 97.
        auto user = period({c.firstDrink + 30 * kMinute, c.firstDrink});
        HistoryGraphController screen(user);
        EXPECT_EQ(screen.caluclateLeftOffset(), c.leftPadding);
    }
}

TEST_F(HistoryGraph, TheHeadingIsTheDayOfTheFirstSessionNotTheDayThePeriodBegan) {
    // Begun on Friday afternoon, first drink on Saturday evening.
    auto user = period({30 * kHour, 31 * kHour});
    auto screen = open(user);
    EXPECT_EQ(screen->dateLabel()->text(), "LÖRDAG 02 JANUARI");
}

TEST_F(HistoryGraph, TheAxisTheEdgeAndTheShadingStayPutWhileTheCurveScrolls) {
    std::vector<double> evening;
    // Ten drinks 20 minutes apart spread over three hours, enough for a curve much wider than the
    // screen. The width is asserted below because a short curve could not travel the distance the
    // drag needs.
    for (int i = 0; i < 10; ++i) evening.push_back(8 * kHour + 20 * kMinute * i);
    auto screen = open(period(evening));
    auto graph = screen->graphView();
    ASSERT_GT(graph->graphWidth(), 800);
    std::vector<std::shared_ptr<ui::View>> fixed;
    for (auto& v : screen->view()->subviews())
        if (dynamic_cast<YaxisView*>(v.get()) || dynamic_cast<ui::ImageView*>(v.get()) || v->frame().width() == 15)
            fixed.push_back(v);
    // The axis, the black edge and the two shadings. The count guards the search above: a view
    // missing from the list would otherwise go unchecked.
    ASSERT_EQ(fixed.size(), 4u);
    std::vector<Rect> before;
    for (auto& v : fixed) before.push_back(host::Headless::screenFrame(*v));
    const float graphX = host::Headless::screenFrame(*graph).x();

    const float y = host::Headless::screenFrame(*screen->scrollView()).y() + 100;
    // A quick drag of 240 points to the left. The three seconds after it let the scrolling come to
    // rest before positions are read.
    host.drag({280, y}, {40, y}, 0.3);
    host.runFor(3.0);
    EXPECT_LT(host::Headless::screenFrame(*graph).x(), graphX - 200);
    for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(host::Headless::screenFrame(*fixed[i]), before[i]);
}

// The time axis under the curve and the strip under it tell the same time for each drink:
// the hour mark just left of the drink's dot reads the strip's hour, and the dot stands as
// many points past it as the strip's minutes, in the phone's own time zone.
TEST_F(HistoryGraph, TheTimeAxisAndTheStripAgreeOnEveryDrinksTimeInTheDevicesZone) {
    struct Zone {
        const char* name;
        std::vector<std::string> stripTimes;
    };
    // 21:37, 23:04 and 00:51 in Stockholm.
    const std::vector<double> offsets{8 * kHour + 37 * kMinute, 10 * kHour + 4 * kMinute, 11 * kHour + 51 * kMinute};
    // The instants are the same in each zone and only their local reading changes. Kolkata's
    // half-hour offset also moves the drinks against the hour marks: the first is 7 minutes past
    // the hour there, but 37 in the other two zones.
    for (const Zone& zone : {Zone{"Europe/Stockholm", {"21:37", "23:04", "00:51"}},
                             Zone{"America/New_York", {"15:37", "17:04", "18:51"}},
                             Zone{"Asia/Kolkata", {"02:07", "03:34", "05:21"}}}) {
        SCOPED_TRACE(zone.name);
        // Set before the period and the screen are made, so both are built under the zone being
        // tested.
        fnd::setCurrentTimeZoneName(zone.name);
        auto screen = open(period(offsets));
        auto graph = screen->graphView();
        host.runFor(0.1);  // the curve is drawn and its axis laid
        auto axis = graph->xAxisView();
        ASSERT_NE(axis, nullptr);
        std::map<int, std::string> hourLabels;
        // Keys each label by the x of its centre, cut to a whole number, so that an hour mark can
        // be looked up by its position.
        for (auto& part : axis->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(part))
                hourLabels[static_cast<int>(label->center().x)] = label->text();

        const auto& items = screen->drinkScrollView()->drinksArray();
        const auto drinks = screen->drinkScrollView()->drinkObjectsArray();
        ASSERT_EQ(items.size(), zone.stripTimes.size());
        for (size_t i = 0; i < items.size(); ++i) {
            // The items carry their index as a tag, so the time is looked for among the
            // item's own parts.
            std::shared_ptr<ui::Label> time;
            for (auto& part : items[i]->subviews())
                if (part->tag() == TQDrinkScrollView::kTimeLabelTag) time = std::dynamic_pointer_cast<ui::Label>(part);
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->text(), zone.stripTimes[i]);
            const int x = graph->pixelForDate(*drinks[i]->date());
            // Integer division rounds down to the hour mark at or left of the dot. In Kolkata the
            // third drink comes 194 minutes after the first, which stands at 67, so x is 261 and
            // the mark is 240. That mark reads "05:00", and the 21 points left over are the
            // minutes of 05:21.
            const int hourMark = x / 60 * 60;
            ASSERT_TRUE(hourLabels.count(hourMark)) << x;
            EXPECT_EQ(hourLabels[hourMark], time->text().substr(0, 3) + "00") << i;
            EXPECT_EQ(x - hourMark, std::stoi(time->text().substr(3))) << i;
        }
        // Takes this case's screen off again, so the next one is also pushed straight onto the
        // root screen.
        nc->popViewControllerAnimated(false);
        host.runFor(0.5);
    }
    fnd::setCurrentTimeZoneName({});
}

TEST_F(HistoryGraph, AShortPeriodDoesNotScroll) {
    auto user = period({8 * kHour});
    auto screen = open(user);
    auto graph = screen->graphView();
    // One drink's curve is narrower than the screen; the content follows the samples, not
    // the curve view's least width.
    ASSERT_LT(graph->graphWidth(), 320);
    EXPECT_EQ(screen->scrollView()->contentSize().width, graph->graphWidth());
    const float y = host::Headless::screenFrame(*screen->scrollView()).y() + 100;
    // The same drag that moves a long curve. After three seconds any pull past the end has had
    // time to spring back, so the offset must be 0 again.
    host.drag({280, y}, {40, y}, 0.3);
    host.runFor(3.0);
    EXPECT_EQ(screen->scrollView()->contentOffset().x, 0);
}

TEST_F(HistoryGraph, ATappedDrinkOpensReadOnlyInTheEditorAndBackReturnsToTheCurveAsDrawn) {
    auto user = period({8 * kHour, 9 * kHour});
    auto screen = open(user);
    auto graph = screen->graphView();
    const int width = graph->graphWidth();
    // A copy, not a reference, so that samples changed while the editor is open would show up in
    // the comparison at the end.
    const std::vector<float> samples = graph->drinkCoordinates();

    auto second = screen->drinkScrollView()->drinksArray()[1];
    host.tap(host::Headless::screenFrame(*second).x() + 25, host::Headless::screenFrame(*second).y() + 20);
    host.runFor(0.6);
    EXPECT_EQ(played(), (std::vector<std::string>{"menyval.wav.caf@" + std::to_string(0.02f)}));
    auto* editor = dynamic_cast<AddDrinkController*>(nc->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isInHistoryMode());
    EXPECT_EQ(editor->drink(), user->drinksSortedByDate()[1]);
    // The root screen, the curve and the editor: the editor is pushed on top and the curve stays
    // on the stack beneath it.
    EXPECT_EQ(nc->viewControllers().size(), 3u);

    // Read-only: Back is the only way on.
    EXPECT_EQ(editor->navigationItem().rightBarButtonItem(), nullptr);
    auto editorBack = editor->navigationItem().leftBarButtonItem();
    ASSERT_NE(editorBack, nullptr);
    // Drops the tap's menu sound, so that the list checked next holds the back sound alone.
    sounds.clear();
    host.tap(*editorBack->customView());
    host.runFor(0.6);
    EXPECT_EQ(played(), (std::vector<std::string>{"back.wav.caf@" + std::to_string(0.02f)}));
    EXPECT_EQ(nc->topViewController(), screen.get());
    EXPECT_EQ(screen->graphView(), graph);
    EXPECT_EQ(graph->graphWidth(), width);
    EXPECT_EQ(graph->drinkCoordinates(), samples);
}

TEST_F(HistoryGraph, ItsBackButtonPlaysTheBackSoundAndPops) {
    auto screen = open(period({8 * kHour}));
    auto back = screen->navigationItem().leftBarButtonItem()->customView();
    host.tap(*back);
    host.runFor(0.6);
    EXPECT_EQ(played(), (std::vector<std::string>{"back.wav.caf@" + std::to_string(0.02f)}));
    EXPECT_EQ(nc->topViewController(), list.get());
}

TEST_F(HistoryGraph, AViewLoadedAgainIsBuiltAnewFromThePeriod) {
    auto user = period({8 * kHour, 9 * kHour});
    auto screen = open(user);
    // Holding this pointer keeps the old curve view alive after the unload. Its address cannot be
    // reused, so the later inequality really proves that a new view was made.
    auto firstGraph = screen->graphView();

    // Covered by another screen, the view goes with a memory warning.
    nc->pushViewControllerAnimated(std::make_shared<ViewController>(), true);
    host.runFor(0.6);
    screen->simulateMemoryWarning();
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_EQ(screen->scrollView(), nullptr);
    EXPECT_EQ(screen->dateLabel(), nullptr);
    EXPECT_EQ(screen->drinkScrollView(), nullptr);

    // Coming back into sight makes the screen load its view again. The checks below cover the
    // parts taken from the interface file as well as the curve and the axis, of which there must
    // be one and not two.
    nc->popViewControllerAnimated(true);
    host.runFor(0.6);
    ASSERT_TRUE(screen->isViewLoaded());
    auto graph = screen->graphView();
    ASSERT_NE(graph, nullptr);
    EXPECT_NE(graph, firstGraph);
    EXPECT_EQ(graph->superview(), screen->scrollView().get());
    EXPECT_EQ(screen->dateLabel()->text(), "FREDAG 01 JANUARI");
    EXPECT_EQ(screen->drinkScrollView()->drinkObjectsArray().size(), 2u);
    EXPECT_EQ(inRoot<YaxisView>(*screen).size(), 1u);
}

TEST(HistoryGraphInterface, TheScreensFileLoads) {
    // The classes are registered before the check, so that the loader knows them when it goes
    // through the bundle. An empty list from the check means that it found no problems.
    HistoryGraphController::registerInterfaceClasses();
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
    // A screen without a period, and no window or host. Loading with the screen as owner must by
    // itself fill the three views checked below.
    auto screen = std::make_shared<HistoryGraphController>();
    EXPECT_NO_THROW(ui::InterfaceLoader::loadOrThrow(HistoryGraphController::kInterfaceName, screen.get()));
    EXPECT_NE(screen->scrollView(), nullptr);
    EXPECT_NE(screen->dateLabel(), nullptr);
    EXPECT_NE(screen->drinkScrollView(), nullptr);
}

}  // namespace
