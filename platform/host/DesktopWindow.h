#pragma once

#include <SDL.h>
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace host {

// How the phone is held, as the desktop shows it: the screen's picture turned by a
// quarter turn at a time and the window shaped to match. Screen points are the phone's
// own (320 × 480 in portrait); window points are what the mouse reports.
enum class Turn { Upright, QuarterLeft, QuarterRight, UpsideDown };

struct DeviceFrame {
    gfx::Size screen{320, 480};
    Turn turn = Turn::Upright;

    gfx::Size windowSize() const;
    gfx::Point screenPoint(gfx::Point windowPoint) const;
    // Clockwise, as SDL turns a picture.
    double degrees() const;
};

// The frame a window manager puts around a window's pixels (title bar, borders), in pixels.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window whose pixels lay at `was` goes when they become `width` × `height`:
// about the same centre, then moved in just enough that the window and its borders lie
// within `usable` (the screen less its panels). Along an axis where it cannot fit, its
// top or left edge goes to the start of `usable`, where the window manager's handles are.
SDL_Rect placeResizedWindow(const SDL_Rect& was, int width, int height, const SDL_Rect& usable,
                            WindowBorders borders = {});

// The scale a window of `points` opens at, and why when it was not asked for and is not 2.
struct WindowScale {
    int scale = 2;
    std::string reason;  // one log line's worth; empty when nothing needs saying
};

// The scale asked for (1 or 2) always stands. Otherwise the largest, 2 or else 1, at
// which the window and its borders fit `usable` both upright and turned, so that a turn
// never pushes part of it off the screen; 1 when even that does not fit. With no usable
// area known there is nothing to fit, and the window opens at 2.
WindowScale chooseWindowScale(std::optional<int> asked, const std::optional<SDL_Rect>& usable,
                              WindowBorders borders = {}, gfx::Size points = {320, 480});

// The desktop window: shows frames drawn by the app (cairo image surfaces of the screen
// in pixels) and reads back what it shows for screenshots.
class DesktopWindow {
public:
    // Creates a window of `points` × `scale` pixels; isOpen() says whether it worked and
    // failure() why not.
    DesktopWindow(const char* title, gfx::Size points, int scale);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool isOpen() const { return window_ && renderer_ && texture_; }
    const std::string& failure() const { return failure_; }
    Uint32 windowId() const;
    int scale() const { return scale_; }
    const DeviceFrame& frame() const { return frame_; }
    // The part of the window's screen that windows may take (the screen less its panels),
    // when the window system tells.
    std::optional<SDL_Rect> usableArea() const;
    // The window manager's frame around the window; all 0 where it is not known.
    WindowBorders borders() const;
    // The same, once the window manager has framed the new window: waits until the window
    // is first shown on screen, at most `seconds`. The events read meanwhile stay queued.
    WindowBorders framedBorders(double seconds);
    // Reshapes the window for the turn about its centre, wherever the user has put it,
    // kept on the usable part of its screen.
    void setTurn(Turn turn);

    // Copies the picture into the window's texture and shows it. The surface must be an
    // ARGB32 image of the screen's size in pixels; anything else is refused and logged.
    bool present(cairo_surface_t* screen);
    // Shows the last picture again (after an expose).
    void refresh();
    // What the window shows now, as an opaque image of the window's pixels.
    cairo_surface_t* readBack();
    // Saves what the window shows as a PNG; logs and returns false on failure.
    bool saveScreenshot(const std::filesystem::path& path);

    // A mouse position (window pixels) as a point on the phone's screen.
    gfx::Point screenPoint(float windowX, float windowY) const;

private:
    void draw();

    gfx::Size points_;
    int scale_;
    DeviceFrame frame_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool hasPicture_ = false;
    std::string failure_;
};

}  // namespace host
