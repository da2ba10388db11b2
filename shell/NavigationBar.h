#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"

// The app's navigation bar: the picture "navbar_background" over the whole bar, or the
// standard bar tinted black when the picture is missing.
class NavigationBar : public ui::NavigationBar {
public:
    explicit NavigationBar(gfx::Rect frame = {0, 0, 320, kHeight});

    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    // Keeps the image and asks for a redraw.
    void setBackgroundImage(gfx::ImagePtr image);

    // Takes "navbar_background" anew on every draw.
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    gfx::ImagePtr backgroundImage_;
};
