#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

#include "kit/WindowOverlay.h"
#include "platform/foundation/Bundle.h"
#include "platform/host/Headless.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnv.h"

namespace kittest {

// Launches an app whose delegate makes one window, key and visible, and nothing else.
class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window;
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override {
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(gfx::Color::black());
        window->makeKeyAndVisible();
        return true;
    }
};

// The bundle as the app has it, plus the kit tests' own interface files (tests/kit/
// interfaces), for the life of the object.
class BundleWithTestInterfaces {
public:
    BundleWithTestInterfaces() : original_(fnd::Bundle::main().resourcesPath()) {
        namespace fs = std::filesystem;
        const fs::path folder = test::home() / "bundle-with-kit-interfaces";
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(original_))
            fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
        fs::create_symlink(fs::absolute(original_.parent_path() / "tests" / "kit"), folder / "kit-tests");
        fnd::Bundle::main().setResourcesPath(folder);
    }
    ~BundleWithTestInterfaces() { fnd::Bundle::main().setResourcesPath(original_); }

private:
    std::filesystem::path original_;
};

// A launched phone with a fresh window overlay that knows nothing of it yet.
class KitPhone {
public:
    explicit KitPhone(int scale = 1) : phone(scale) {
        WindowOverlay::resetSingleton();
        phone.launch(delegate);
        phone.runFor(0.05);
    }
    ~KitPhone() { WindowOverlay::resetSingleton(); }

    ui::Window& window() { return *delegate->window; }

    host::Headless phone;
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
};

}  // namespace kittest
