#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/KitInterfaceClasses.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceLoader.h"
#include "shell/NavigationBar.h"
#include "tests/shell/Phone.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Counts its draws, to show that drawing asks for no further draw.
class CountingBar : public NavigationBar {
public:
    using NavigationBar::NavigationBar;
    int draws = 0;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        ++draws;
        NavigationBar::drawRect(context, rect);
    }
};

// A bundle without "navbar_background": the app's resources minus that one image.
class BundleWithoutNavbarImage {
public:
    BundleWithoutNavbarImage() : previous_(fnd::Bundle::main().resourcesPath()) {
        root_ = test::home() / "bundle-without-navbar";
        fs::create_directories(root_);
        fs::copy(previous_, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(root_ / "images" / "navbar_background.svg");
        fnd::Bundle::main().setResourcesPath(root_);
        gfx::Image::clearCache();
    }
    ~BundleWithoutNavbarImage() {
        fnd::Bundle::main().setResourcesPath(previous_);
        gfx::Image::clearCache();
    }

private:
    fs::path previous_, root_;
};

gfx::Color barPixel(shelltest::Phone& phone) { return phone.host.pixel(160, 20 + 30); }

TEST(NavigationFactory, EachCallGivesANewEmptyControllerWithTheAppsBar) {
    auto a = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    auto b = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->viewControllers().empty());
    EXPECT_TRUE(b->viewControllers().empty());
    EXPECT_NE(dynamic_cast<NavigationBar*>(&a->navigationBar()), nullptr);
    EXPECT_NE(&a->navigationBar(), &b->navigationBar());
    // Filling one leaves the other empty.
    a->setViewControllers({std::make_shared<ui::ViewController>()});
    EXPECT_TRUE(b->viewControllers().empty());
}

TEST(NavigationFactory, TheInterfaceFileNamesOnlyKnownClassesAndOutlets) {
    NavigationControllerCreator::registerInterfaceClasses();
    auto creator = std::make_shared<NavigationControllerCreator>();
    EXPECT_NO_THROW(ui::InterfaceLoader::loadOrThrow(NavigationControllerCreator::kInterfaceName, creator.get()));
    EXPECT_NE(creator->nc(), nullptr);
}

// Every interface file of the shell and the kit loads without a fault once their classes
// are registered; a file that names an unknown class, outlet or action fails here. The
// files of the screens above them are checked by the programs that know those screens.
TEST(InterfaceFiles, EveryFileInTheBundleLoads) {
    NavigationControllerCreator::registerInterfaceClasses();
    registerKitInterfaceClasses();
    EXPECT_EQ(ui::InterfaceLoader::checkAllInBundle(ui::InterfaceLoader::BundleCheck::FilesOfKnownOwners),
              std::vector<std::string>{});
}

TEST(NavigationBarLook, ShowsTheBackgroundImageAndTakesItAnewOnEveryDraw) {
    shelltest::Phone phone;
    auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    auto bar = std::make_shared<CountingBar>();
    nc->setNavigationBar(bar);
    nc->setViewControllers({std::make_shared<ui::ViewController>()});
    phone.show(nc);

    gfx::Color shown = barPixel(phone);
    // The picture's own dark grey, not the standard slate blue nor plain black.
    EXPECT_LT(shown.blueComponent(), 0.25f);
    EXPECT_GT(shown.redComponent(), 0.04f);
    EXPECT_EQ(bar->backgroundImage(), gfx::Image::named("navbar_background"));
    EXPECT_EQ(bar->tintColor(), gfx::Color::black());

    int draws = bar->draws;
    EXPECT_GE(draws, 1);
    phone.host.runFor(1.0);
    phone.host.render();
    EXPECT_EQ(bar->draws, draws);

    bar->setBackgroundImage(gfx::Image::named("glass"));
    EXPECT_EQ(bar->backgroundImage(), gfx::Image::named("glass"));
    phone.host.render();
    EXPECT_EQ(bar->draws, draws + 1);
    EXPECT_EQ(bar->backgroundImage(), gfx::Image::named("navbar_background"));
    phone.host.runFor(0.5);
    phone.host.render();
    EXPECT_EQ(bar->draws, draws + 1);
}

TEST(NavigationBarLook, WithoutTheImageShowsTheStandardBarTintedBlack) {
    BundleWithoutNavbarImage bundle;
    shelltest::Phone phone;
    auto nc = NavigationControllerCreator::navigationControllerWithCustomNavBar();
    nc->setViewControllers({std::make_shared<ui::ViewController>()});
    phone.show(nc);
    auto& bar = static_cast<NavigationBar&>(nc->navigationBar());

    gfx::Color lower = phone.host.pixel(160, 20 + 35);
    EXPECT_EQ(bar.backgroundImage(), nullptr);
    EXPECT_EQ(bar.tintColor(), gfx::Color::black());
    EXPECT_LT(lower.redComponent() + lower.greenComponent() + lower.blueComponent(), 0.05f);
}

}  // namespace
