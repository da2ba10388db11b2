/*
 * Shows a bare white window, held in window_ so that it outlives the launch call.
 */
#include "app/EmptyLaunch.h"

bool EmptyLaunch::applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) {
    window_ = std::make_shared<ui::Window>();
    window_->setBackgroundColor(gfx::Color::whiteColor());
    window_->makeKeyAndVisible();
    return true;
}
