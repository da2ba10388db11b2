/*
 * Keeps the screen's scale in step with the one graphics uses and works out the area below the
 * status bar.
 */
#include "platform/ui/Screen.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

namespace ui {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

void Screen::setScale(float scale) {
    // Only 1 and 2 come out: 1.5 gives 1, 3 gives 2.
    scale_ = scale >= 2.0f ? 2.0f : 1.0f;
    if (gfx::screenScale() != scale_) gfx::setScreenScale(scale_);
}

gfx::Rect Screen::applicationFrame() const {
    auto& app = Application::shared();
    if (app.statusBarHidden()) return bounds_;
    float h = Application::kStatusBarHeight;
    return gfx::Rect(bounds_.x(), bounds_.y() + h, bounds_.width(), bounds_.height() - h);
}

}  // namespace ui
