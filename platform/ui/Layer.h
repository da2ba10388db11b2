#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"

namespace gfx {
class Context;
}

namespace ui {

class View;

// How a layer's contents image fills its bounds; the values follow View::ContentMode.
enum class ContentsGravity {
    Resize = 0,           // scale to fill
    ResizeAspect = 1,     // scale to fit, keeping the aspect
    ResizeAspectFill = 2, // scale to fill, keeping the aspect
    Redraw = 3,           // like Resize
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// A node of the render tree (the original's CALayer). It holds model values, which code
// and hit testing see, and answers presentation values, which the screen shows while
// animations run. A layer draws its own content (drawInContext) into a cached surface
// only when marked with setNeedsDisplay; compositing reuses the cache.
//
// Layers are held by std::shared_ptr: a superlayer owns its sublayers. The back
// reference to the superlayer is a plain pointer, cleared by the superlayer when it
// lets go of a sublayer or is destroyed.
class Layer : public fnd::Object {
public:
    using Values = Animation::Values;

    Layer();
    ~Layer() override;

    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

    // Model values. The frame is derived from bounds, position, anchor point and transform.
    gfx::Rect bounds() const { return model_.bounds; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point position() const { return model_.position; }
    void setPosition(gfx::Point position);
    // In unit coordinates of the bounds; (0.5, 0.5), the centre, by default.
    gfx::Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(gfx::Point anchor);
    const gfx::AffineTransform& transform() const { return model_.transform; }
    void setTransform(const gfx::AffineTransform& t);
    float opacity() const { return model_.opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // None (the default) draws no background.
    const std::optional<gfx::Color>& backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<gfx::Color> color);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    // Pixels per point of the cached content (1 by a layer's own default; views give their
    // layers the screen's scale).
    float contentsScale() const { return contentsScale_; }
    void setContentsScale(float scale);
    // An image shown as the layer's content, placed by the gravity (image views).
    const gfx::ImagePtr& contents() const { return contents_; }
    void setContents(gfx::ImagePtr image);
    ContentsGravity contentsGravity() const { return gravity_; }
    void setContentsGravity(ContentsGravity gravity);

    // The frame in the superlayer: the bounding box of the bounds once transformed about
    // the anchor point. Setting it keeps the transform and sets position and bounds size.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);

    // Sublayers, back to front.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayerAtIndex(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();

    // Drawing. setNeedsDisplay asks for one drawInContext at the next frame; a call made
    // while the layer is drawing is ignored, so a draw that marks itself cannot loop.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Asks for the content within `rect` (bounds coordinates) to be drawn again. What of
    // it is in sight, with a margin, is drawn at the next frame; the rest when it comes
    // into sight. A layer without a backing yet draws all of itself.
    void setNeedsDisplayInRect(const gfx::Rect& rect);
    // The parts of the backing still to be drawn again.
    const std::vector<gfx::Rect>& staleRects() const { return staleRects_; }
    // Draws the part of the backing within `rect` again, now, and forgets it as stale.
    void displayPart(const gfx::Rect& rect);
    // A part is drawn with this much room around it, so that the antialiasing that a clip
    // cuts (a little otherwise near the cut) lies outside the part.
    static constexpr float kPartRoom = 32;
    void displayIfNeeded();
    // Draws the layer's own content in its bounds coordinates. The base asks its view to
    // draw (View::drawRect), or draws nothing. A subclass may transform the context and
    // then let the base draw.
    virtual void drawInContext(gfx::Context& context);
    // Draws the layer and its sublayers, with model values, into a context whose origin is
    // the layer's bounds origin. Works for a layer that is in no window; transparent
    // wherever nothing is drawn.
    void renderInContext(gfx::Context& context);

    // Layer animations. A new animation under a key that is in use replaces the old one,
    // whose delegate hears finished = NO. Animations are removed when they complete
    // (unless told otherwise) and their delegates hear finished = YES.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }

    // The values on screen now: the model values with the running animations applied.
    Values presentation() const;
    const Values& model() const { return model_; }

    // The view whose layer this is, if any; cleared when the view goes.
    View* view() const { return view_; }

    // The surface the last display drew into, its rect in bounds coordinates, and its
    // scale (for the compositor).
    struct Backing {
        cairo_surface_t* surface = nullptr;
        gfx::Rect rect;
        float scale = 1;
        // The pixels that hold anything (x, y, width, height); compositing copies only these.
        int inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    };
    const Backing& backing() const { return backing_; }
    // Whether drawInContext draws anything; found at the first display.
    bool drawsContent() const { return drawsContent_; }
    // Draws the content into the backing store now, covering `visible` (bounds
    // coordinates) at the given scale. Very large layers keep only the visible part. With
    // `drawOnly`, the backing covers `visible` but only that part of it is drawn now; the
    // rest is marked to be drawn again (as setNeedsDisplayInRect marks it).
    void display(const gfx::Rect& visible, float scale, std::optional<gfx::Rect> drawOnly = std::nullopt);
    // Whether the backing covers `visible` at `scale` (otherwise the layer must draw).
    bool backingCovers(const gfx::Rect& visible, float scale) const;
    void dropBacking();

    // The largest backing, in pixels on either side; a layer larger than this draws only
    // its visible part.
    static constexpr int kMaxBackingPixels = 4096;

    // Marks the render tree as changed (asks the run loop for a frame when the layer is on
    // a window).
    void setNeedsComposite();
    // Whether the layer's root is a window's layer.
    bool isOnWindow() const;

protected:
    // For a subclass that draws without a view: tells the layer it draws content.
    void setDrawsContent(bool draws) { drawsContent_ = draws; }

private:
    friend class View;
    friend class Window;
    friend class AnimationEngine;
    friend struct LayerAccess;

    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        fnd::Date begin;  // includes the begin offset
        fnd::RunLoop::CallId endCall = 0;
        std::uint64_t serial = 0;
        // Reached its end and was kept (not removed on completion): its delegates have
        // heard the end already.
        bool ended = false;
    };

    void attachSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void detachSublayer(Layer* layer);
    void finishAnimation(std::uint64_t serial, bool finished);
    void findInk();
    // Within the pixels from (left, top) to (right, bottom), where alone anything was drawn.
    void findInk(int left, int top, int right, int bottom);
    void stopRunning(Running&& running, bool finished);

    Values model_;
    gfx::Point anchor_{0.5f, 0.5f};
    bool hidden_ = false;
    std::optional<gfx::Color> background_;
    bool masksToBounds_ = false;
    float contentsScale_ = 1.0f;
    gfx::ImagePtr contents_;
    ContentsGravity gravity_ = ContentsGravity::Resize;

    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;  // the superlayer owns this layer and clears this when letting go
    View* view_ = nullptr;         // the view owns this layer and clears this in its destructor

    bool needsDisplay_ = true;
    std::vector<gfx::Rect> staleRects_;
    bool displaying_ = false;
    bool drawsContent_ = true;
    bool isRootOfWindow_ = false;
    Backing backing_;

    std::vector<Running> animations_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace ui
