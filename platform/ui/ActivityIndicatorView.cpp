/*
 * Draws a wheel of twelve spokes of fading strength and turns it with a repeating timer that
 * advances a step counter and asks for a redraw. Starting, stopping and moving between windows all
 * lead to updateTicking, which starts or drops the timer from the animating flag and the presence
 * of a window. Drawing depends on the step, the style and the bounds alone, so a stopped wheel
 * that stays visible keeps its last position.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/Context.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(gfx::Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    setHidden(true);
    setNeedsDisplay();
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : ActivityIndicatorView(gfx::Rect{}) {
    setActivityIndicatorViewStyle(style);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    gfx::Size s = sizeThatFits({});
    gfx::Rect f = frame();
    setFrame(gfx::Rect(f.x(), f.y(), s.width, s.height));
    setNeedsDisplay();
}

// On a stopped view the choice applies at once, so passing false reveals a still wheel. While
// animating it is only stored, for stopAnimating to use.
void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!isAnimating()) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    setHidden(false);
    animating_ = true;
    updateTicking();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    updateTicking();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::didMoveToWindow() { updateTicking(); }

void ActivityIndicatorView::updateTicking() {
    bool tick = animating_ && window() != nullptr;
    // The animating flag and the step survive losing the window, so the wheel resumes where it was
    // when the view gets a window again.
    if (!tick) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        return;
    }
    if (timer_) return;
    std::weak_ptr<ActivityIndicatorView> weak = sharedAs<ActivityIndicatorView>();
    timer_ = fnd::Timer::scheduledTimer(kStepInterval, true, [weak](fnd::Timer& t) {
        auto self = weak.lock();
        if (!self) {
            t.invalidate();
            return;
        }
        self->step_ = (self->step_ + 1) % 12;
        self->setNeedsDisplay();
    });
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const {
    float s = style_ == ActivityIndicatorViewStyle::WhiteLarge ? 37.0f : 20.0f;
    return {s, s};
}

void ActivityIndicatorView::drawRect(gfx::Context& context, const gfx::Rect&) {
    gfx::Rect b = bounds();
    float r = std::min(b.width(), b.height()) / 2;
    float grey = style_ == ActivityIndicatorViewStyle::Gray ? 0.5f : 1.0f;
    context.setLineWidth(r * 0.18f);
    context.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * std::numbers::pi_v<float> / 6.0f - std::numbers::pi_v<float> / 2;
        // Steps since this spoke was brightest. Adding 12 keeps the operand of % from going
        // negative. With step_ 3, spoke 3 has age 0 and full alpha, spoke 2 has age 1, and spoke 4
        // has age 11 and alpha 3/14.
        int age = (step_ - i + 12) % 12;
        context.setStrokeColor(gfx::Color::white(grey, 1.0f - static_cast<float>(age) / 14.0f));
        context.beginPath();
        context.moveToPoint(b.midX() + std::cos(a) * r * 0.5f, b.midY() + std::sin(a) * r * 0.5f);
        context.addLineToPoint(b.midX() + std::cos(a) * r * 0.95f, b.midY() + std::sin(a) * r * 0.95f);
        context.strokePath();
    }
}

}  // namespace ui
