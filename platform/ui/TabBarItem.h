/*
 * Carries a tab's title, image and tag as plain values. The bar reads title and image while it
 * builds its buttons and the setters notify nobody, so a later change shows once the items are set
 * again.
 */
#pragma once

#include <string>

#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

namespace ui {

// What a tab button shows for a tab (the original's UITabBarItem).
class TabBarItem : public fnd::Object {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, gfx::ImagePtr image, int tag = 0)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image) { image_ = std::move(image); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    std::string title_;
    gfx::ImagePtr image_;
    int tag_ = 0;
};

}  // namespace ui
