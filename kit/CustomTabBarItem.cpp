/*
 * Stores a tab's title and its two images, moving the arguments through so that the images are
 * shared and not copied; neither is checked for null.
 */
#include "kit/CustomTabBarItem.h"

CustomTabBarItem::CustomTabBarItem(std::string title, ImagePtr image, ImagePtr selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

// Has the same effect as the constructor, with the item already under shared ownership.
std::shared_ptr<CustomTabBarItem> CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(std::string title,
                                                                                         ImagePtr image,
                                                                                         ImagePtr selectedImage) {
    return std::make_shared<CustomTabBarItem>(std::move(title), std::move(image), std::move(selectedImage));
}
