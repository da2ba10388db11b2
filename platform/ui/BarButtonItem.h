#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/ui/View.h"

namespace ui {

// An item of a navigation bar (the original's UIBarButtonItem): a custom view (the app's
// own buttons), or a title with an action that the bar shows as a plain button.
class BarButtonItem : public fnd::Object {
public:
    using Action = std::function<void(fnd::Object* sender)>;

    BarButtonItem() = default;
    // The original's initWithCustomView:.
    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);
    // The original's initWithTitle:style:target:action: with the action bound.
    static std::shared_ptr<BarButtonItem> initWithTitle(std::string title, Action action);

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    std::shared_ptr<View> customView_;
    std::string title_;
    Action action_;
    bool enabled_ = true;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace ui
