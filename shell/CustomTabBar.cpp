/*
 * Draws the tab bar from a list of items and keeps its highlight in step with one selected index.
 * The constructor builds the subviews and fills parallel vectors, in which entry i of each belongs
 * to tab i; layoutSubviews later places them from the bar's size. A new index goes through
 * setSelectedIndex to updateSelectedIndex, which recolours the tabs and slides the background by
 * the bar's current width, so an owner sets the width first.
 */
#include "shell/CustomTabBar.h"

#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "platform/foundation/Locale.h"

namespace {
// Where the first layout pass puts a tab's pictures; every pass puts them there again.
constexpr float kClickAnimationTop = -5.0f;
constexpr float kImageTop = 9.0f;
// Added to the pictures' starting top in the constructor; layout then assigns its own tops
// outright, so this offset does not build up.
constexpr float kCreatedTop = -19.0f;
}  // namespace

CustomTabBar::CustomTabBar(std::vector<std::shared_ptr<CustomTabBarItem>> items) : ui::View(gfx::Rect{}) {
    items_ = std::move(items);
    setUserInteractionEnabled(false);
    auto pattern = gfx::Image::named("tabbarbackground");
    if (pattern) setBackgroundColor(gfx::Color::pattern(pattern));

    auto background = std::make_shared<ui::ImageView>(gfx::Image::named("seected_item_background"));
    setOrigin(*background, {0, 0});
    addSubview(background);
    selectedItemBackground_ = background.get();

    for (const auto& item : items_) {
        auto tabView = std::make_shared<ui::View>();
        addSubview(tabView);
        tabViews_.push_back(tabView);

        auto click = std::make_shared<ClickAnimationView>();
        clickAnimationViews_.push_back(click);
        setTop(*click, top(*click) + kCreatedTop);
        tabView->addSubview(click);

        auto imageView = std::make_shared<ui::ImageView>(item->image(), item->selectedImage());
        imageViews_.push_back(imageView);
        tabView->addSubview(imageView);
        setTop(*imageView, top(*imageView) + kCreatedTop);

        auto label = std::make_shared<ui::Label>();
        label->setBackgroundColor(gfx::Color::clear());
        label->setFont(tqRegularFont(10));
        label->setText(fnd::upperCase(item->title()));
        label->setTextAlignment(gfx::TextAlignment::Center);
        labels_.push_back(label);
        tabView->addSubview(label);
    }

    // Without the pattern picture the bar has no height of its own, and the width stays 0 until
    // the owner sets it.
    setHeight(*this, pattern ? pattern->size().height : 0.0f);

    auto cover = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 49));
    cover->setBackgroundColor(gfx::Color::black());
    cover->setAlpha(0);
    setTabbarForeground(cover);
    addSubview(cover);

    // setSelectedIndex(0) would return early, as the index is already 0, so the first colouring is
    // asked for directly.
    selectedIndex_ = 0;
    updateSelectedIndex();
}

void CustomTabBar::setSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    updateSelectedIndex();
}

void CustomTabBar::layoutSubviews() {
    ui::View::layoutSubviews();
    const size_t n = imageViews_.size();
    if (n > 0) {
        // Equal shares: 320 points over four tabs give 80 each, and tab 2 starts at 160. Its label
        // is then 100 wide, reaching 10 points past both edges.
        const float w = width(*this) / static_cast<float>(n);
        const float h = height(*this);
        for (size_t i = 0; i < n; ++i) {
            ui::View& tabView = *tabViews_[i];
            setSize(tabView, {w, h});
            setLeft(tabView, static_cast<float>(i) * w);
            labels_[i]->setFrame(gfx::Rect(-10, h - 23, w + 20, 16));
            ClickAnimationView& click = *clickAnimationViews_[i];
            // Centring depends on the tab view's width, so it has to follow setSize.
            centerHorizontallyInSuperview(click);
            setLeft(click, left(click) + 1);
            setTop(click, kClickAnimationTop);
            ui::ImageView& imageView = *imageViews_[i];
            centerHorizontallyInSuperview(imageView);
            setTop(imageView, kImageTop);
            imageView.setHighlighted(static_cast<int>(i) == selectedIndex_);
        }
    }
    setTop(*this, -12);
    if (tabbarForeground_) bringSubviewToFront(tabbarForeground_.get());
}

void CustomTabBar::updateSelectedIndex() {
    const size_t n = imageViews_.size();
    for (size_t i = 0; i < n; ++i) {
        const bool selected = static_cast<int>(i) == selectedIndex_;
        imageViews_[i]->setHighlighted(selected);
        labels_[i]->setTextColor(gfx::Color::white(1.0f, selected ? 1.0f : 0.4f));
        ui::View::beginAnimations(kSlideAnimation);
        gfx::Rect frame = selectedItemBackground_->frame();
        // At width 320 with four tabs, index 2 gives 2 * 320 / 4 + 3 = 163. An empty bar never
        // enters the loop, so n is not 0 here.
        frame.origin.x = static_cast<float>(selectedIndex_) * width(*this) / static_cast<float>(n) + 3;
        selectedItemBackground_->setFrame(frame);
        ui::View::commitAnimations();
    }
}
