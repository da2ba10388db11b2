#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

// The bar of tab buttons at the bottom of a tab bar controller (the original's UITabBar),
// 49 points high: one button per item, side by side, the selected one lit. Other views may
// be added on top of the buttons; views that take no touches let taps through to them.
class TabBar : public View {
public:
    static constexpr float kHeight = 49.0f;

    explicit TabBar(gfx::Rect frame = {0, 0, 320, kHeight});

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // The button of each tab, in order.
    const std::vector<std::shared_ptr<Control>>& buttons() const { return buttons_; }

    // A tap on the button of a tab.
    void setTapHandler(std::function<void(int index)> handler) { onTap_ = std::move(handler); }

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<Control>> buttons_;
    int selected_ = -1;
    std::function<void(int)> onTap_;
};

}  // namespace ui
