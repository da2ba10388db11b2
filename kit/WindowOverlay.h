#pragma once

#include <memory>
#include <vector>

#include "kit/LoadingItem.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// The one object that lays a view over the whole window, above everything in it: the
// drink picture carried between the drink editor and the per-mille screen, and the
// window-wide loading items. While either is shown the window takes no touches.
//
// Until the window is given (setWindow) every operation does nothing: there is nothing
// to cover, and nothing is remembered for later.
class WindowOverlay : public fnd::Object {
public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kFadeOutGrace = 0.5;

    WindowOverlay() = default;

    // The one instance, made on first use.
    static WindowOverlay& singleton();
    // Forgets the one instance, so that the next use makes a fresh one (tests).
    static void resetSingleton();

    static void setWindow(std::shared_ptr<ui::Window> window) { singleton().setWindowInstance(std::move(window)); }
    static void addLoadingItem(const std::shared_ptr<LoadingItem>& item) { singleton().addLoadingItemInstance(item); }
    static void removeLoadingItem(const std::shared_ptr<LoadingItem>& item) {
        singleton().removeLoadingItemInstance(item);
    }

    // The instance operations (the class operations above forward to them).
    void setWindowInstance(std::shared_ptr<ui::Window> window);
    void addLoadingItemInstance(const std::shared_ptr<LoadingItem>& item);
    void removeLoadingItemInstance(const std::shared_ptr<LoadingItem>& item);

    // Covers the window and shows the picture in the drink view's place.
    void addDrinkView(gfx::ImagePtr image);
    // Uncovers the window (also while loading items are pending) and hides the picture.
    void removeDrinkView();

    // The delayed check after the last item has gone: fades the content out and, if no
    // item came back meanwhile, uncovers the window.
    void fadeOutContentViewIfNeccessary();
    // Puts the active item's text into the label; without one (or without text) the
    // label keeps what it showed.
    void updateContentForActiveItem();
    // The oldest pending item, or none.
    std::shared_ptr<LoadingItem> activeItem() const;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::vector<std::shared_ptr<LoadingItem>>& overlayItems() const { return overlayItems_; }
    const std::shared_ptr<ui::View>& view() const { return view_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::ImageView>& drinkView() const { return drinkView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    void coverWindow();
    void buildLoadingContent();

    std::shared_ptr<ui::Window> window_;
    std::vector<std::shared_ptr<LoadingItem>> overlayItems_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::ImageView> drinkView_;
    std::shared_ptr<ui::Label> label_;
    // Declared for the loading content; nothing shows a spinner.
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
