#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

// What the program launches until the app's own start-up exists: one window with a
// plain background, key and visible.
class EmptyLaunch : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const ui::LaunchOptions& options) override;
    const std::shared_ptr<ui::Window>& window() const { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
};
