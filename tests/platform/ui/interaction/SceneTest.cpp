#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/Headless.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/interaction/Screens.h"

namespace {

using namespace ui;
using itest::LoggingScreen;
using Log = std::vector<std::string>;

// A screen with one button titled after it ("A gå") that runs `onTap`.
class ButtonScreen : public LoggingScreen {
public:
    ButtonScreen(std::string name, Log* log, std::function<void(ButtonScreen&)> onTap)
        : LoggingScreen(name, log), name_(std::move(name)), onTap_(std::move(onTap)) {}
    void viewDidLoad() override {
        LoggingScreen::viewDidLoad();
        auto button = std::make_shared<Button>(gfx::Rect(110, 150, 100, 40));
        button->setTitle(name_ + " gå");
        button->addAction([this](fnd::Object*) { onTap_(*this); }, ControlEventTouchUpInside);
        view()->addSubview(button);
    }

private:
    std::string name_;
    std::function<void(ButtonScreen&)> onTap_;
};

// Two tabs, each a navigation stack; the first one's root pushes a screen, the second
// one's root presents a modal screen that closes itself.
class SceneDelegate : public ApplicationDelegate {
public:
    Log log;
    std::shared_ptr<Window> window;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<NavigationController> nav1;
    std::shared_ptr<LoggingScreen> pushed = std::make_shared<LoggingScreen>("B", &log);
    std::shared_ptr<ButtonScreen> a, c, modal;

    bool applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions&) override {
        modal = std::make_shared<ButtonScreen>("M", &log, [](ButtonScreen& s) { s.dismissModalViewControllerAnimated(true); });
        a = std::make_shared<ButtonScreen>("A", &log, [this](ButtonScreen& s) {
            s.navigationController()->pushViewControllerAnimated(pushed, true);
        });
        c = std::make_shared<ButtonScreen>("C", &log, [this](ButtonScreen& s) {
            s.tabBarController()->presentModalViewControllerAnimated(modal, true);
        });
        a->setTitle("Promille");
        c->setTitle("Historik");
        nav1 = std::make_shared<NavigationController>(a);
        tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers({nav1, std::make_shared<NavigationController>(c)});
        window = std::make_shared<Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        return true;
    }
};

TEST(Scene, TabsStacksAPushAndAModalDrivenByTapsOnTheHeadlessHost) {
    host::Headless phone(2);
    auto app = std::make_shared<SceneDelegate>();
    phone.launch(app);
    phone.runFor(0.1);
    Log& log = app->log;
    auto tapButton = [&](const std::string& title) {
        auto v = phone.findWithText(title);
        ASSERT_TRUE(v) << title;
        ASSERT_TRUE(host::Headless::isVisible(*v)) << title;
        phone.tap(*v);
    };

    EXPECT_EQ(app->tabs->visibleChild(), app->a.get());
    log.clear();
    phone.tap(240, 455);  // the second tab's button
    EXPECT_EQ(app->tabs->visibleChild(), app->c.get());
    EXPECT_EQ(log, (Log{"C loadView", "C viewDidLoad", "A willDisappear 0", "C willAppear 0", "A didDisappear 0",
                        "C didAppear 0"}));

    phone.tap(80, 455);
    log.clear();
    tapButton("A gå");
    phone.runFor(0.4);
    EXPECT_EQ(app->tabs->visibleChild(), app->pushed.get());
    EXPECT_EQ(log, (Log{"B loadView", "B viewDidLoad", "A willDisappear 1", "B willAppear 1", "A didDisappear 1",
                        "B didAppear 1"}));

    tapButton("Promille");  // the back button, titled after the screen beneath
    phone.runFor(0.4);
    EXPECT_EQ(app->tabs->visibleChild(), app->a.get());

    phone.tap(240, 455);
    log.clear();
    tapButton("C gå");
    phone.runFor(0.4);
    EXPECT_EQ(app->tabs->modalViewController(), app->modal.get());
    EXPECT_EQ(log, (Log{"M loadView", "M viewDidLoad", "C willDisappear 1", "M willAppear 1", "C didDisappear 1",
                        "M didAppear 1"}));
    phone.tap(80, 455);  // the modal covers the tab bar
    EXPECT_EQ(app->tabs->selectedIndex(), 1);
    phone.turn(DeviceOrientation::LandscapeLeft);  // portrait screens: nothing turns
    EXPECT_EQ(app->tabs->view()->bounds().size, (gfx::Size{320, 460}));

    log.clear();
    tapButton("M gå");
    phone.runFor(0.4);
    EXPECT_EQ(app->tabs->modalViewController(), nullptr);
    EXPECT_EQ(log, (Log{"M willDisappear 1", "C willAppear 1", "M didDisappear 1", "C didAppear 1"}));
    phone.tap(80, 455);
    EXPECT_EQ(app->tabs->selectedIndex(), 0);
}

}  // namespace
