#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// The original's control events and states, with their bit values.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventAllTouchEvents = 0x0FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// A view that turns touches into control events and sends them to its targets (the
// original's UIControl). It tracks the finger itself: touch down highlights, a lift within
// reach (the bounds grown by kTrackingMargin) is touch-up-inside. A disabled control sends
// nothing and keeps touches from the views behind it.
class Control : public View {
public:
    static constexpr float kTrackingMargin = 70.0f;
    using Action = std::function<void(fnd::Object* sender)>;

    explicit Control(gfx::Rect frame = {});

    // Target-action: the target is held weakly, and a gone target hears nothing.
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(fnd::Object* sender), unsigned events) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, action](fnd::Object* sender) {
                if (auto t = weak.lock()) ((*t).*action)(sender);
            },
            events, target.get());
    }
    // A bound action; `target` only serves removeTarget.
    void addAction(Action action, unsigned events, const void* target = nullptr);
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
    // Runs the actions registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(unsigned events);
    size_t actionCount() const { return actions_.size(); }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Highlighted, disabled and selected bits.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Called whenever enabled, selected or highlighted changes.
    virtual void stateDidChange() {}

private:
    bool within(const Touch& touch) const;

    struct Entry {
        Action action;
        unsigned events;
        const void* target;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
};

using ControlPtr = std::shared_ptr<Control>;

}  // namespace ui
