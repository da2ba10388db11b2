/*
 * Makes an opaque pattern colour that shares ownership of its image, null included.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Image.h"

namespace gfx {

Color Color::pattern(std::shared_ptr<const Image> image) {
    Color c(Space::Pattern, 0, 0, 0, 1);
    c.pattern_ = std::move(image);
    return c;
}

}  // namespace gfx
