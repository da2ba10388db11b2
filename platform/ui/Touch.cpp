/*
 * Converts a finger's stored window location into a view's coordinates, and picks from an event
 * the touches that began in a given view.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

View* Touch::view() const { return view_.lock().get(); }

// Held as a weak View pointer, so the cast relies on window_ being set to nothing but a Window.
Window* Touch::window() const { return static_cast<Window*>(window_.lock().get()); }

gfx::Point Touch::locationInView(const View* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

gfx::Point Touch::previousLocationInView(const View* view) const {
    if (!view) return previousLocation_;
    return view->convertPointFromView(previousLocation_, nullptr);
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet set;
    for (auto& t : touches_)
        if (t && t->view() == view) set.push_back(t);
    return set;
}

}  // namespace ui
