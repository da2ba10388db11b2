#pragma once

#include <memory>
#include <vector>

#include "kit/CustomTabBarItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/ClickAnimationView.h"

// The drawn tab bar laid over the platform's: per tab an image and an upper-case title,
// a selection background that slides under the selected tab, and a black cover that
// darkens the bar. It takes no touches; taps fall through to the platform's buttons.
class CustomTabBar : public ui::View {
public:
    static constexpr const char* kSlideAnimation = "slide";

    // The original's initWithItems:.
    explicit CustomTabBar(std::vector<std::shared_ptr<CustomTabBarItem>> items);

    const std::vector<std::shared_ptr<CustomTabBarItem>>& items() const { return items_; }
    int selectedIndex() const { return selectedIndex_; }
    // An index equal to the current one does nothing.
    void setSelectedIndex(int index);
    void updateSelectedIndex();

    const std::shared_ptr<ui::View>& tabbarForeground() const { return tabbarForeground_; }
    void setTabbarForeground(std::shared_ptr<ui::View> view) { tabbarForeground_ = std::move(view); }

    const std::vector<std::shared_ptr<ui::View>>& tabViews() const { return tabViews_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& imageViews() const { return imageViews_; }
    const std::vector<std::shared_ptr<ui::Label>>& labels() const { return labels_; }
    const std::vector<std::shared_ptr<ClickAnimationView>>& clickAnimationViews() const { return clickAnimationViews_; }
    ui::ImageView* selectedItemBackground() const { return selectedItemBackground_; }

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<CustomTabBarItem>> items_;
    int selectedIndex_ = 0;
    std::vector<std::shared_ptr<ui::View>> tabViews_;
    std::vector<std::shared_ptr<ui::ImageView>> imageViews_;
    std::vector<std::shared_ptr<ui::Label>> labels_;
    std::vector<std::shared_ptr<ClickAnimationView>> clickAnimationViews_;
    std::shared_ptr<ui::View> tabbarForeground_;
    ui::ImageView* selectedItemBackground_ = nullptr;  // a subview of this bar, which owns it
};
