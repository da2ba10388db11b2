#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

// What names one tab of the drawn tab bar. Never changes after creation.
class CustomTabBarItem : public fnd::Object {
public:
    using ImagePtr = std::shared_ptr<const gfx::Image>;

    CustomTabBarItem(std::string title, ImagePtr image, ImagePtr selectedImage);

    static std::shared_ptr<CustomTabBarItem> tabBarItemWithTitleImageSelectedImage(std::string title, ImagePtr image,
                                                                                  ImagePtr selectedImage);

    // Unchanged; the drawn bar upper-cases it when it shows it.
    const std::string& title() const { return title_; }
    const ImagePtr& image() const { return image_; }
    const ImagePtr& selectedImage() const { return selectedImage_; }

private:
    const std::string title_;
    const ImagePtr image_;
    const ImagePtr selectedImage_;
};
