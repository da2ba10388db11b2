/*
 * Checks how InterfaceLoader turns JSON descriptions into live views, controllers and connections
 * to an owner object. The suite first registers its classes, outlets and actions under the names
 * the files use; each test then points the main bundle at a directory of test files and loads from
 * it, through a screen's view() or by calling the loader directly. Some tests pass JSON text
 * instead, or write faulty files into a directory of their own. The test classes append to one
 * shared event list, which shows the order of initialisers and wake-ups. The bundle path is shared
 * state too, so it is put back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/platform/ui/interaction/Interaction.h"

namespace {

using namespace ui;

// Kept at namespace scope because the loader makes the probes from a class name, which leaves no
// way to hand them a list. SetUp empties it, so a test sees just its own entries.
std::vector<std::string> events;

// A view of the app's own kind: it notes where its from-file initialiser and its wake-up
// find it.
class ProbeView : public View {
public:
    using View::View;
    gfx::Rect frameAtInit;
    // Starts at a count the test does not expect, so an initialiser that never ran cannot pass for
    // one that ran with the right number of subviews.
    size_t subviewsAtInit = 99;
    // Takes copies at the moment of the call, since the frame and subviews read after loading
    // would not show what was ready this early. The width in the event text tells the probes
    // apart: the one 100 wide writes "init 100".
    void initWithCoder(InterfaceCoder&) {
        frameAtInit = frame();
        subviewsAtInit = subviews().size();
        events.push_back("init " + std::to_string(int(frame().width())));
    }
    void awakeFromNib() override { events.push_back("awake " + std::to_string(int(frame().width()))); }
};

// Adds nothing to its base. Its type alone lets a test see by dynamic_cast which bar class was
// made.
class TestBar : public NavigationBar {
public:
    using NavigationBar::NavigationBar;
};

// Has an outlet of its own, so that a file can connect something to an object it creates as well
// as to its owner.
class TestCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    std::shared_ptr<Label> nameLabel;
};

// The owner that most files here connect to. The pointers stay null until a load runs the outlet
// setters registered in SetUpTestSuite, and being a ScrollViewDelegate lets it serve as the
// carousel's delegate.
class TestScreen : public ViewController, public ScrollViewDelegate {
public:
    TestScreen() : ViewController("TestScreen") {}
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<ScrollView> carousel;
    std::shared_ptr<NavigationController> nc;
    std::shared_ptr<TestCell> loadedCell;
    int pressed = 0;
    void okPressed(fnd::Object*) { ++pressed; }
    // Must stay unheard when the screen is the owner of a load: the expected event list in the
    // wake-up test has no such entry, so a call would make it fail.
    void awakeFromNib() override { events.push_back("owner awake"); }
};

class InterfaceLoaderTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, and the shared registry serves all of them.
    // Each outlet is registered with both the owner's type and the type it holds, which is why a
    // Label offered to "carousel" can be refused.
    static void SetUpTestSuite() {
        auto& r = InterfaceRegistry::shared();
        InterfaceLoader::registerViewClass<ProbeView>("ProbeView");
        InterfaceLoader::registerViewClass<TestBar>("TestBar");
        InterfaceLoader::registerViewClass<TestCell>("TestCell");
        InterfaceLoader::registerObjectClass<TestScreen>("TestScreen");
        r.registerOutlet<TestScreen, Label>("titleLabel", [](TestScreen& s, std::shared_ptr<Label> v) { s.titleLabel = v; });
        r.registerOutlet<TestScreen, ScrollView>("carousel",
                                                 [](TestScreen& s, std::shared_ptr<ScrollView> v) { s.carousel = v; });
        r.registerOutlet<TestScreen, NavigationController>(
            "nc", [](TestScreen& s, std::shared_ptr<NavigationController> v) { s.nc = v; });
        r.registerOutlet<TestScreen, TestCell>("loadedCell",
                                               [](TestScreen& s, std::shared_ptr<TestCell> v) { s.loadedCell = v; });
        r.registerOutlet<TestCell, Label>("nameLabel", [](TestCell& c, std::shared_ptr<Label> v) { c.nameLabel = v; });
        // The key includes the colon, and a file must spell it the same way: "okPresed:" is one of
        // the faults tested below.
        r.registerAction<TestScreen>("okPressed:", &TestScreen::okPressed);
    }
    void SetUp() override {
        events.clear();
        saved = fnd::Bundle::main().resourcesPath();
        // parent_path() drops the last component, so the macro must not end in a slash: "a/res"
        // gives "a", but "a/res/" gives "a/res" and the test bundle would not be found.
        fnd::Bundle::main().setResourcesPath(std::filesystem::path(NYKTER_SOURCE_RESOURCES).parent_path() /
                                             "tests/platform/ui/interaction/bundle");
    }
    // GoogleTest calls this even when an ASSERT has ended the test early, so a test may redirect
    // the bundle without restoring it itself.
    void TearDown() override { fnd::Bundle::main().setResourcesPath(saved); }
    std::filesystem::path saved;
};

TEST_F(InterfaceLoaderTest, ScreenLoadsItsViewFromTheFileNamedAfterItsClass) {
    auto screen = std::make_shared<TestScreen>();
    auto window = itest::makeWindow();
    // The outlets checked below must be filled by the time view() returns; no test code sets them.
    const auto& view = screen->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 320, 460));
    EXPECT_EQ(view->autoresizingMask(), 18u);
    ASSERT_EQ(view->subviews().size(), 4u);
    ASSERT_TRUE(screen->titleLabel);
    EXPECT_EQ(screen->titleLabel->text(), "Hej");
    EXPECT_EQ(screen->titleLabel->textAlignment(), gfx::TextAlignment::Center);
    EXPECT_EQ(view->viewWithTag(7)->frame(), gfx::Rect(10, 50, 100, 40));

    ASSERT_TRUE(screen->carousel);
    EXPECT_TRUE(screen->carousel->isPagingEnabled());
    EXPECT_FALSE(screen->carousel->bounces());
    EXPECT_EQ(screen->carousel->contentSize(), (gfx::Size{1600, 120}));
    // TestScreen has two bases, and its ScrollViewDelegate part lies at another address than the
    // object's start. The cast makes that adjustment, so like is compared with like.
    EXPECT_EQ(screen->carousel->delegate().get(), static_cast<ScrollViewDelegate*>(screen.get()));

    // The button's action reaches the owner.
    window->addSubview(view);
    auto* ok = dynamic_cast<Button*>(view->subviews()[2].get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->currentTitle(), "OK");
    EXPECT_EQ(ok->titleForState(ControlStateHighlighted), "Ok!");
    // The view's frame starts at (0, 0), so this window point is the same point in the view: the
    // middle of its 320 width, near the bottom, where the button has to be.
    itest::tap(*window, {160, 420});
    EXPECT_EQ(screen->pressed, 1);
}

TEST_F(InterfaceLoaderTest, FrameIsSetBeforeTheFromFileInitialiserAndEveryObjectWakesAfterConnecting) {
    auto screen = std::make_shared<TestScreen>();
    // Calls the loader directly to get the list of top-level objects. There is one, the root view;
    // the probes sit below it, so the outer one is looked up by its tag.
    auto objects = InterfaceLoader::loadOrThrow("TestScreen", screen.get());
    ASSERT_EQ(objects.size(), 1u);
    auto* probe = dynamic_cast<ProbeView*>(objects[0]->sharedAs<View>()->viewWithTag(7));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->frameAtInit, gfx::Rect(10, 50, 100, 40));
    EXPECT_EQ(probe->subviewsAtInit, 1u);  // its subviews already in place, as after the base's decoding
    // Initialisers run as objects are made (inner first); the wake-ups come after all of them,
    // in the order the objects were made; the owner gets none.
    EXPECT_EQ(events, (std::vector<std::string>{"init 3", "init 100", "awake 3", "awake 100"}));
}

TEST_F(InterfaceLoaderTest, NavigationControllerComesWithTheBarClassItsFileNames) {
    auto creator = std::make_shared<TestScreen>();
    auto first = InterfaceLoader::loadOrThrow("TestNavigationCreator", creator.get());
    // Holding on to the first controller keeps its address from being reused, without which the
    // comparison after the second load would prove nothing.
    auto nc1 = creator->nc;
    ASSERT_TRUE(nc1);
    EXPECT_EQ(first.size(), 2u);
    // The outlet and the returned list must share one object, not hold two equal ones.
    EXPECT_EQ(first[1], nc1);
    EXPECT_TRUE(nc1->viewControllers().empty());
    EXPECT_NE(dynamic_cast<TestBar*>(&nc1->navigationBar()), nullptr);
    EXPECT_EQ(nc1->navigationBar().tintColor(), gfx::Color::black());
    // Each load makes a new controller.
    InterfaceLoader::loadOrThrow("TestNavigationCreator", creator.get());
    EXPECT_NE(creator->nc, nc1);
}

TEST_F(InterfaceLoaderTest, AFileCanSupplyAWindowTheSizeOfThePhoneUnlessItGivesAFrame) {
    // The text needs no file on disk; the name beside it is the one faults would carry. A null
    // owner will do because the text has no outlets or actions. Of the two windows, just the
    // second gives a frame, so the first must get the default one.
    auto objects = InterfaceLoader::loadTextOrThrow(
        R"({"objects": [{"class": "ui::Window", "backgroundColor": "#ffffff",
                         "subviews": [{"class": "ui::Label", "frame": [0, 20, 320, 40]}]},
                        {"class": "ui::Window", "frame": [0, 0, 200, 100]}]})",
        "MainWindowTest.json", nullptr);
    ASSERT_EQ(objects.size(), 2u);
    auto phone = std::dynamic_pointer_cast<Window>(objects[0]);
    auto small = std::dynamic_pointer_cast<Window>(objects[1]);
    ASSERT_TRUE(phone && small);
    EXPECT_EQ(phone->frame(), Window::kDefaultFrame);
    EXPECT_EQ(phone->backgroundColor(), gfx::Color::rgb(1, 1, 1));
    ASSERT_EQ(phone->subviews().size(), 1u);
    EXPECT_NE(dynamic_cast<Label*>(phone->subviews()[0].get()), nullptr);
    EXPECT_EQ(small->frame(), gfx::Rect(0, 0, 200, 100));
    // Like any other window, it becomes the key window when made key and visible.
    phone->makeKeyAndVisible();
    EXPECT_TRUE(phone->isKeyWindow());
}

TEST_F(InterfaceLoaderTest, TableCellFileConnectsTheCellToItsOwnerAndItsOwnOutlets) {
    auto owner = std::make_shared<TestScreen>();
    // One load fills two levels: the owner's loadedCell, and the nameLabel of that same cell. Both
    // are asserted before use, as a missed connection would leave a null pointer.
    InterfaceLoader::loadOrThrow("TestCell", owner.get());
    ASSERT_TRUE(owner->loadedCell);
    EXPECT_EQ(owner->loadedCell->reuseIdentifier(), "TestCell");
    EXPECT_EQ(owner->loadedCell->selectionStyle(), TableViewCellSelectionStyle::None);
    ASSERT_TRUE(owner->loadedCell->nameLabel);
    EXPECT_EQ(owner->loadedCell->nameLabel->text(), "Rad");
}

TEST_F(InterfaceLoaderTest, FaultsNameTheFileAndTheKey) {
    // Paths in the expected messages count from zero, so objects[1] is the second object. The
    // number cases differ by where they overflow: 1e400 is too big for a double and counts as
    // malformed JSON, 1e39 fits a double but not a float, and 4294967296 is one more than 32
    // unsigned bits can hold.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"class": "ui::View"}, {"class": "Buton"}]})", "x.json: objects[1].class: unknown class \"Buton\""},
        {R"({"objects": [{"class": "ui::View", "subviews": [{"class": "ui::Label", "txt": "a"}]}]})",
         "x.json: objects[0].subviews[0].txt: unknown property for class \"ui::Label\""},
        {R"({"objects": [{"class": "ui::View", "id": "v"}], "outlets": [{"name": "vew", "to": "v"}]})",
         "x.json: outlets[0].name: unknown outlet \"vew\" of class"},
        {R"({"objects": [{"class": "ui::Label", "id": "v"}], "outlets": [{"name": "carousel", "to": "v"}]})",
         "x.json: outlets[0].to: outlet \"carousel\" cannot hold a \"ui::Label\""},
        {R"({"objects": [{"class": "ui::View", "id": "v"}], "outlets": [{"name": "view", "to": "w"}]})",
         "x.json: outlets[0].to: no object with the id \"w\""},
        {R"({"objects": [{"class": "ui::Button", "id": "b"}],
             "actions": [{"from": "b", "event": "touchUpInside", "to": "owner", "action": "okPresed:"}]})",
         "x.json: actions[0].action: unknown action \"okPresed:\" of class"},
        {R"({"objects": [{"class": "ui::Button", "id": "b"}],
             "actions": [{"from": "b", "event": "tuchUpInside", "to": "owner", "action": "okPressed:"}]})",
         "x.json: actions[0].event: unknown control event"},
        {R"({"objects": [{"class": "ui::View", "frame": [0, 0, 10]}]})",
         "x.json: objects[0].frame: expected [x, y, width, height]"},
        {R"({"objects": [{"class": "ui::View", "id": "a"}, {"class": "ui::View", "id": "a"}]})",
         "x.json: objects[1].id: the id \"a\" is used twice"},
        {R"({"objects": [{"class": "ui::View", "backgroundColor": "#12345"}]})",
         "x.json: objects[0].backgroundColor: unknown colour"},
        {R"({"objects": [{"class": "ui::View"}], "outlet": []})", "x.json: outlet: unknown key"},
        {R"({"objects": [{"class": "ui::View",}]})", "x.json: malformed JSON"},
        {R"({"objects": [{"class": "ui::View", "frame": [0, 0, 1e400, 10]}]})", "x.json: malformed JSON"},
        {R"({"objects": [{"class": "ui::View", "frame": [0, 0, 1e39, 10]}]})",
         "x.json: objects[0].frame: the number 1e+39 is out of range"},
        {R"({"objects": [{"class": "ui::View", "alpha": -1e300}]})", "x.json: objects[0].alpha: the number"},
        {R"({"objects": [{"class": "ui::View", "autoresizingMask": 4294967296}]})",
         "x.json: objects[0].autoresizingMask: the number 4294967296 is out of range"},
        {R"([])", "x.json: the file must hold a JSON object"},
    };
    // One owner serves all the cases, so a failed load must not leave it in a state that changes
    // the next fault.
    auto owner = std::make_shared<TestScreen>();
    for (const auto& c : cases) {
        try {
            InterfaceLoader::loadTextOrThrow(c.text, "x.json", owner.get());
            // Reached when the load returns without throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no fault for " << c.text;
        } catch (const InterfaceError& e) {
            // Looks for a part of the message, because several expected texts stop before its end,
            // such as the one for alpha.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_EQ(e.file(), "x.json");
        }
    }
}

TEST_F(InterfaceLoaderTest, BrokenOrMissingFileLeavesTheScreenAPlainViewAndOneLogLine) {
    class Missing : public ViewController {
    public:
        Missing() : ViewController("NoSuchScreen") {}
    };
    // Has to exist before view() is called, or the log line of the failed load would be missed.
    fnd::LogCapture log;
    auto screen = std::make_shared<Missing>();
    ASSERT_TRUE(screen->view());
    EXPECT_TRUE(screen->view()->subviews().empty());
    EXPECT_EQ(log.matching("NoSuchScreen.json").size(), 1u);

    // A file whose fault comes after its view outlet: the screen gets a plain view, not the
    // half-made one.
    auto dir = test::home() / "broken-bundle";
    std::filesystem::create_directories(dir / "interfaces");
    {
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before the loader reads it.
        std::ofstream(dir / "interfaces" / "TestScreen.json") << R"({"objects": [
            {"class": "ui::View", "id": "view", "subviews": [{"class": "ui::Button", "id": "b"}]}],
            "outlets": [{"name": "view", "to": "view"}],
            "actions": [{"from": "b", "event": "touchUpInside", "to": "owner", "action": "nothing:"}]})";
    }
    fnd::Bundle::main().setResourcesPath(dir);
    // Drops the line about the missing screen, so that the count of one below covers this load
    // alone.
    log.clear();
    auto broken = std::make_shared<TestScreen>();
    ASSERT_TRUE(broken->view());
    // Tells the two views apart: the half-made one would hold the button, the plain one holds
    // nothing.
    EXPECT_TRUE(broken->view()->subviews().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("TestScreen.json: actions[0].action: unknown action \"nothing:\""), std::string::npos)
        << log.lines()[0];
}

TEST_F(InterfaceLoaderTest, EveryFileOfTheBundleLoads) {
    // Comparing with an empty list, not just checking a count, makes a failure print the faults
    // themselves.
    EXPECT_EQ(InterfaceLoader::checkAllInBundle(), std::vector<std::string>{});

    // The check finds a broken file among good ones.
    auto dir = test::home() / "bundle";
    std::filesystem::create_directories(dir / "interfaces");
    std::filesystem::copy(fnd::Bundle::main().resourcesPath() / "interfaces", dir / "interfaces",
                          std::filesystem::copy_options::overwrite_existing);
    { std::ofstream(dir / "interfaces" / "Broken.json") << R"({"objects": [{"class": "Nope"}]})"; }
    fnd::Bundle::main().setResourcesPath(dir);
    auto faults = InterfaceLoader::checkAllInBundle();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Broken.json: objects[0].class: unknown class \"Nope\""), std::string::npos);

    // A program that knows only part of the app skips the files of owners it cannot know,
    // and still finds the faults in the files of the owners it knows.
    using Check = InterfaceLoader::BundleCheck;
    // Broken.json is still in the directory, but it names no ownerClass, so this mode must not
    // report it.
    EXPECT_EQ(InterfaceLoader::checkAllInBundle(Check::FilesOfKnownOwners), std::vector<std::string>{});
    {
        // Names a registered class as its owner, so the check can tell that "titleLabl" is no
        // outlet of it without being given a live screen.
        std::ofstream(dir / "interfaces" / "TestScreenBroken.json")
            << R"({"ownerClass": "TestScreen", "objects": [{"class": "ui::View", "id": "v"}],
                  "outlets": [{"name": "titleLabl", "to": "v"}]})";
    }
    faults = InterfaceLoader::checkAllInBundle(Check::FilesOfKnownOwners);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("TestScreenBroken.json: outlets[0].name: unknown outlet \"titleLabl\""),
              std::string::npos)
        << faults[0];
    // Without the restriction both broken files count: Broken.json and TestScreenBroken.json.
    EXPECT_EQ(InterfaceLoader::checkAllInBundle().size(), 2u);
}

}  // namespace
