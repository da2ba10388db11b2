#pragma once

#include <memory>

#include "platform/ui/Layer.h"

namespace gfx {
class Context;
}

namespace ui::detail {

// Layers with running animations, for the frame loop.
void registerAnimatingLayer(const std::shared_ptr<Layer>& layer);
// Whether an animation runs on a layer of a window (and so the next frame is needed).
bool animationsRunOnWindows();

// Draws `layer` and its sublayers into the context, whose current transform maps the
// layer's bounds coordinates. Presentation values and cached backings for the screen;
// model values and direct drawing where no backing fits for snapshots.
void compositeLayer(Layer& layer, gfx::Context& context, bool presentation);

// Tells the layer being displayed that the base drawing was reached: it draws nothing
// of its own.
void markBaseDraw();

// Around one layer's drawing: whether that drawing reached the base (and so draws
// nothing). Drawings nest (a drawRect may take a snapshot), so each keeps its own answer.
class BaseDrawScope {
public:
    BaseDrawScope();
    ~BaseDrawScope();
    BaseDrawScope(const BaseDrawScope&) = delete;
    BaseDrawScope& operator=(const BaseDrawScope&) = delete;
    bool reached() const;

private:
    bool saved_;
};

// How many layoutSubviews calls have run so far (to see whether a layout pass changed
// anything that needs another).
long layoutRuns();
void countLayoutRun();

// The layer's transform from its own bounds coordinates to its superlayer's.
gfx::AffineTransform layerToSuperlayer(const Layer::Values& values, gfx::Point anchor);

}  // namespace ui::detail
