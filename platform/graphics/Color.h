#pragma once

#include <memory>

namespace gfx {

class Image;

// A colour as the app gives it: red, green, blue and alpha, or a grey level (white) and
// alpha, all treated as sRGB and not premultiplied; or a pattern that tiles an image.
// Colours are values: two are equal when they are made the same way (a grey white 1.0 is
// not equal to RGB 1, 1, 1, as on the original platform) with equal components, or tile
// the same image.
class Color {
public:
    enum class Space { RGB, Gray, Pattern };

    // Transparent black, like a view without a background colour.
    Color() = default;

    static Color rgb(float red, float green, float blue, float alpha = 1.0f) {
        return Color(Space::RGB, red, green, blue, alpha);
    }
    static Color white(float white, float alpha = 1.0f) {
        return Color(Space::Gray, white, white, white, alpha);
    }
    // Fills tile the image at its size in points, from the top-left of the view being drawn.
    static Color pattern(std::shared_ptr<const Image> image);

    static Color clear() { return white(0, 0); }
    static Color black() { return white(0, 1); }
    static Color whiteColor() { return white(1, 1); }
    // The platform's dark grey: a third of the way from black to white.
    static Color darkGray() { return white(1.0f / 3.0f, 1); }
    static Color red() { return rgb(1, 0, 0); }
    static Color green() { return rgb(0, 1, 0); }
    static Color blue() { return rgb(0, 0, 1); }

    Space space() const { return space_; }
    bool isPattern() const { return space_ == Space::Pattern; }
    // For a grey colour the three are the white level; a pattern answers 0, 0, 0.
    float redComponent() const { return r_; }
    float greenComponent() const { return g_; }
    float blueComponent() const { return b_; }
    float whiteComponent() const { return r_; }
    float alpha() const { return a_; }
    const std::shared_ptr<const Image>& patternImage() const { return pattern_; }

    // The same colour at another alpha (a pattern keeps its image and takes the alpha).
    Color withAlpha(float alpha) const {
        Color c = *this;
        c.a_ = alpha;
        return c;
    }
    // Fully transparent: nothing to draw.
    bool isClear() const { return a_ <= 0.0f; }

    bool operator==(const Color& o) const {
        return space_ == o.space_ && r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && a_ == o.a_ && pattern_ == o.pattern_;
    }

private:
    Color(Space s, float r, float g, float b, float a) : space_(s), r_(r), g_(g), b_(b), a_(a) {}

    Space space_ = Space::Gray;
    float r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    std::shared_ptr<const Image> pattern_;
};

}  // namespace gfx
