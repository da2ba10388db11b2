/*
 * Turns touches into control events and keeps the enabled, selected and highlighted flags that
 * make up the state. A touch is followed from its beginning until it ends, is cancelled or the
 * control is disabled, and tracking_ makes later touch calls do nothing. Flags are updated before
 * actions are sent, so an action reads the state after the change.
 */
#include "platform/ui/Control.h"

namespace ui {

Control::Control(gfx::Rect frame) : View(frame) {}

void Control::addAction(Action action, unsigned events, const void* target) {
    actions_.push_back({std::move(action), events, target});
}

void Control::removeTarget(const void* target, unsigned events) {
    // A null target matches every entry. Only the given event bits are cleared, so an entry
    // registered for two events survives the removal of one.
    for (auto& e : actions_)
        if (!target || e.target == target) e.events &= ~events;
    std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may remove this control from its window and drop the last owner.
    auto self = sharedAs<Control>();
    // Actions may add or remove entries while running. The copy keeps the iteration valid, and an
    // entry removed during this pass still fires in it.
    auto entries = actions_;
    for (auto& e : entries)
        if (e.events & events) e.action(this);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // The rest of the touch is ignored, and no cancel event follows. Clearing the highlight
        // directly leaves a single stateDidChange for both changes.
        tracking_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

bool Control::within(const Touch& touch) const {
    gfx::Point p = touch.locationInView(this);
    // Negative insets grow the bounds by the margin on each side, so a finger slightly outside
    // still counts as inside.
    return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    if (!enabled_ || touches.empty()) return;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    if (!enabled_ || !tracking_ || touches.empty()) return;
    bool inside = within(*touches.front());
    bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge outwards sends drag outside and drag exit as one mask, so an entry
    // registered for both runs once.
    if (inside != was) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    if (!enabled_ || !tracking_ || touches.empty()) return;
    // Measured afresh at release, so the last move does not decide between up inside and up
    // outside.
    bool inside = within(*touches.front());
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (enabled_) sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace ui
