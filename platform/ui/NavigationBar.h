#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace ui {

// The bar at the top of a navigation controller (the original's UINavigationBar), 44
// points high. It shows the top screen's item: the left item's custom view (or a back
// button for the screen beneath, unless hidden), the title view or title in the middle,
// the right item's custom view. The standard look is drawn in drawRect, tinted; a
// subclass may draw its own (an interface file chooses the class).
class NavigationBar : public View {
public:
    static constexpr float kHeight = 44.0f;
    static constexpr float kItemMargin = 5.0f;

    explicit NavigationBar(gfx::Rect frame = {0, 0, 320, kHeight});
    ~NavigationBar() override;

    std::optional<gfx::Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<gfx::Color> tint);

    // The items shown: the top one and the one beneath it (for the back button).
    void setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back);
    NavigationItem* topItem() const { return top_.get(); }
    NavigationItem* backItem() const { return back_.get(); }
    // What the bar shows now (null when absent).
    Button* backButton() const { return backButton_.get(); }
    Label* titleLabel() const { return titleLabel_.get(); }
    View* leftView() const { return left_.get(); }
    View* rightView() const { return right_.get(); }
    View* titleView() const { return titleView_.get(); }

    // Called when the back button is tapped (the navigation controller pops).
    void setBackHandler(std::function<void()> handler) { onBack_ = std::move(handler); }

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    void refresh();
    void backTapped(fnd::Object*);
    std::shared_ptr<View> viewForItem(const BarButtonItemPtr& item);

    std::optional<gfx::Color> tint_;
    std::shared_ptr<NavigationItem> top_, back_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> left_, right_, titleView_;
    std::function<void()> onBack_;
};

using NavigationBarPtr = std::shared_ptr<NavigationBar>;

}  // namespace ui
