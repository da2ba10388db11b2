#pragma once

#include <functional>

#include "platform/graphics/Geometry.h"

namespace gfx {
class Context;
}

namespace ui {

class Window;
class Layer;

// Turns the layer trees of the windows into pixels. Rendering is retained: each layer
// that draws keeps its content in a cached surface, redrawn only when marked; a frame
// composites the caches with the presentation values of the moment.
//
// Frames: any change of a layer on a visible window (or a running animation) asks the
// main run loop for the next 60 Hz frame; nothing is asked for while nothing changes. At
// each frame the renderer lays out what needs layout, redraws what was marked, and then
// tells the presenters (the hosts), which composite with render(). The status bar is the
// host's to draw.
class Renderer {
public:
    // Composites the whole window (its layout and marked drawing brought up to date first)
    // into the context, whose origin is the window's top-left, at the context's scale.
    static void render(Window& window, gfx::Context& context);
    // Whether something changed since the last frame or an animation runs.
    static bool needsDisplay();
    // Called at each frame that has something new to show.
    using Presenter = std::function<void()>;
    static int addPresenter(Presenter presenter);
    static void removePresenter(int id);
    // Frames run so far (tests and benchmarks).
    static long frameCount();
    // Whether a layer turned by quarter turns over an opaque background is composited
    // upright and copied turned (the default), or drawn turned layer by layer. Both give
    // the same pixels; tests and benchmarks compare them.
    static void setTurnedLayerFastPath(bool enabled);
    // How many times so far a turned layer was composited upright and copied turned.
    static long turnedLayersCompositedUpright();

    // Marks the render tree as changed and asks for a frame (layers call this).
    static void setNeedsFrame();
    // Runs a frame's work now: layout, display of marked layers (for every visible
    // window), presenters. The run loop's frame handler calls this.
    static void runFrame();

    // Lays out and redraws what is marked in one window, for the given scale, drawing only
    // the visible part of very large layers. What an opaque layer hides from the whole
    // window is drawn after the frame, at the next turn of the run loop, unless
    // `leaveCovered` is false.
    static void updateWindow(Window& window, float scale);
    static void updateWindow(Window& window, float scale, bool leaveCovered);
    // Asks for the drawing of what covers left undrawn at the next turn of the run loop.
    static void drawCoveredLater();
    // Brings a shown window's layout and drawing up to date now, at the screen's scale, as
    // the next frame would: a transition does this before its animation's clock starts, so
    // that none of its frames pays for building the incoming screen's pictures.
    static void prepare(Window& window);
};

}  // namespace ui
