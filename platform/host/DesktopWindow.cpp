#include "platform/host/DesktopWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/host/ScreenImage.h"

namespace host {

gfx::Size DeviceFrame::windowSize() const {
    if (turn == Turn::QuarterLeft || turn == Turn::QuarterRight) return {screen.height, screen.width};
    return screen;
}

gfx::Point DeviceFrame::screenPoint(gfx::Point p) const {
    float w = screen.width, h = screen.height;
    switch (turn) {
        case Turn::Upright: return p;
        // The phone turned a quarter to the left shows its top edge on the window's left.
        case Turn::QuarterLeft: return {w - p.y, p.x};
        case Turn::QuarterRight: return {p.y, h - p.x};
        case Turn::UpsideDown: return {w - p.x, h - p.y};
    }
    return p;
}

double DeviceFrame::degrees() const {
    switch (turn) {
        case Turn::Upright: return 0;
        case Turn::QuarterLeft: return -90;
        case Turn::QuarterRight: return 90;
        case Turn::UpsideDown: return 180;
    }
    return 0;
}

namespace {

int placedAlong(int start, int oldLength, int length, int areaStart, int areaLength, int before, int after) {
    int lowest = areaStart + before, highest = areaStart + areaLength - after - length;
    if (highest < lowest) return lowest;
    return std::clamp(start + (oldLength - length) / 2, lowest, highest);
}

}  // namespace

SDL_Rect placeResizedWindow(const SDL_Rect& was, int width, int height, const SDL_Rect& usable,
                            WindowBorders borders) {
    return {placedAlong(was.x, was.w, width, usable.x, usable.w, borders.left, borders.right),
            placedAlong(was.y, was.h, height, usable.y, usable.h, borders.top, borders.bottom), width, height};
}

WindowScale chooseWindowScale(std::optional<int> asked, const std::optional<SDL_Rect>& usable,
                              WindowBorders borders, gfx::Size points) {
    if (asked) return {*asked == 1 ? 1 : 2, {}};
    if (!usable) return {2, {}};
    // Upright and turned, the window needs its longer side both across and down; the
    // window manager's frame does not turn with it.
    int longer = static_cast<int>(std::max(points.width, points.height));
    auto needs = [&](int scale) {
        return std::pair{longer * scale + borders.left + borders.right, longer * scale + borders.top + borders.bottom};
    };
    auto fits = [&](int scale) {
        auto [w, h] = needs(scale);
        return w <= usable->w && h <= usable->h;
    };
    if (fits(2)) return {2, {}};
    auto size = [](std::pair<int, int> wh) { return std::to_string(wh.first) + " × " + std::to_string(wh.second); };
    bool framed = borders.left + borders.right + borders.top + borders.bottom > 0;
    std::string needed = framed ? " pixels with its borders" : " pixels";
    std::string free = ", and the screen has " + size({usable->w, usable->h}) + " free";
    if (fits(1))
        return {1, "the window opens at scale 1: at scale 2 it would need " + size(needs(2)) + needed +
                       " to fit both upright and turned" + free + " (--scale 2 opens it at 2 all the same)"};
    return {1, "the window opens at scale 1 and still does not fit: it needs " + size(needs(1)) + needed +
                   " upright and turned" + free};
}

DesktopWindow::DesktopWindow(const char* title, gfx::Size points, int scale) : points_(points), scale_(scale) {
    frame_.screen = points;
    int w = static_cast<int>(points.width) * scale, h = static_cast<int>(points.height) * scale;
    // Every frame is drawn on the processor already; showing it is one copy into the
    // window's own pixels. OpenGL only adds a texture upload, and under a server without a
    // graphics card (Xvfb, remote X) its software rendering costs several times as much.
    // The environment's SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still decide.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!window_) {
        failure_ = std::string("the window system refused it (") + SDL_GetError() + ")";
        return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        failure_ = std::string("nothing can draw into it (") + SDL_GetError() + ")";
        return;
    }
    // The screen's picture is opaque, so its alpha byte can be ignored: as XRGB the texture
    // matches the usual window format and showing it is a straight copy.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
        failure_ = std::string("its picture cannot be made (") + SDL_GetError() + ")";
        return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
}

DesktopWindow::~DesktopWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

Uint32 DesktopWindow::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

std::optional<SDL_Rect> DesktopWindow::usableArea() const {
    if (!window_) return std::nullopt;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) != 0 || usable.w <= 0 ||
        usable.h <= 0)
        return std::nullopt;
    return usable;
}

WindowBorders DesktopWindow::borders() const {
    WindowBorders borders;
    if (!window_ ||
        SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        return {};
    return borders;
}

WindowBorders DesktopWindow::framedBorders(double seconds) {
    if (!window_) return {};
    // A window manager frames a window before it is first exposed, and SDL learns of the
    // frame from the events that come with it.
    Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(seconds, 0.0) * 1000);
    Uint32 id = SDL_GetWindowID(window_);
    for (;;) {
        SDL_PumpEvents();
        SDL_Event events[32];
        int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (events[i].window.windowID == id && events[i].window.event == SDL_WINDOWEVENT_EXPOSED) return borders();
        if (SDL_GetTicks64() >= until) return borders();
        SDL_Delay(1);
    }
}

void DesktopWindow::setTurn(Turn turn) {
    if (turn == frame_.turn) return;
    frame_.turn = turn;
    if (!window_) return;
    gfx::Size size = frame_.windowSize();
    int width = static_cast<int>(size.width) * scale_, height = static_cast<int>(size.height) * scale_;
    SDL_Rect was{};
    SDL_GetWindowPosition(window_, &was.x, &was.y);
    SDL_GetWindowSize(window_, &was.w, &was.h);
    SDL_Rect to{was.x + (was.w - width) / 2, was.y + (was.h - height) / 2, width, height};
    if (auto usable = usableArea()) to = placeResizedWindow(was, width, height, *usable, borders());
    // A window that cannot be resized by hand is reshaped by SDL through its size hints,
    // which still hold the place it first opened at; some window managers put it back
    // there. The move comes last so that the place asked for is the one that stands.
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, to.x, to.y);
    refresh();
}

bool DesktopWindow::present(cairo_surface_t* screen) {
    if (!isOpen()) return false;
    int w = static_cast<int>(points_.width) * scale_, h = static_cast<int>(points_.height) * scale_;
    if (!screen || cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(screen) != CAIRO_FORMAT_ARGB32 || cairo_image_surface_get_width(screen) != w ||
        cairo_image_surface_get_height(screen) != h) {
        fnd::logLine("a frame of the wrong kind or size was not shown");
        return false;
    }
    cairo_surface_flush(screen);
    // Cairo's ARGB32 is a native-endian 32-bit word per pixel, as is SDL's (X)RGB8888.
    // Locking and copying ourselves is one straight copy; SDL_UpdateTexture costs more.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        fnd::logLine(std::string("cannot show a frame: ") + SDL_GetError());
        return false;
    }
    const unsigned char* src = cairo_image_surface_get_data(screen);
    int stride = cairo_image_surface_get_stride(screen);
    auto* dst = static_cast<unsigned char*>(pixels);
    if (pitch == stride) {
        std::memcpy(dst, src, static_cast<size_t>(stride) * static_cast<size_t>(h));
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(dst + static_cast<ptrdiff_t>(y) * pitch, src + static_cast<ptrdiff_t>(y) * stride,
                        static_cast<size_t>(w) * 4);
    }
    SDL_UnlockTexture(texture_);
    hasPicture_ = true;
    draw();
    SDL_RenderPresent(renderer_);
    return true;
}

void DesktopWindow::refresh() {
    if (!isOpen()) return;
    draw();
    SDL_RenderPresent(renderer_);
}

void DesktopWindow::draw() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int w = static_cast<int>(points_.width) * scale_, h = static_cast<int>(points_.height) * scale_;
    bool fills = hasPicture_ && outW == w && outH == h;
    if (!fills || frame_.turn != Turn::Upright) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (!hasPicture_) return;
    // Turned about its centre, the picture fills the turned window.
    SDL_Rect dst{(outW - w) / 2, (outH - h) / 2, w, h};
    if (frame_.turn == Turn::Upright)
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);  // a plain copy, far cheaper than a turn
    else
        SDL_RenderCopyEx(renderer_, texture_, nullptr, &dst, frame_.degrees(), nullptr, SDL_FLIP_NONE);
}

cairo_surface_t* DesktopWindow::readBack() {
    if (!isOpen()) return nullptr;
    draw();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, data, stride) == 0;
    SDL_RenderPresent(renderer_);
    if (!ok) {
        fnd::logLine(std::string("cannot read the window's picture: ") + SDL_GetError());
        cairo_surface_destroy(image);
        return nullptr;
    }
    // The window is opaque; some renderers leave the alpha byte empty.
    for (int y = 0; y < outH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < outW; ++x) row[x] |= 0xff000000u;
    }
    cairo_surface_mark_dirty(image);
    return image;
}

bool DesktopWindow::saveScreenshot(const std::filesystem::path& path) {
    cairo_surface_t* image = readBack();
    if (!image) {
        fnd::logLine("no screenshot saved to " + path.string() + ": the window shows nothing");
        return false;
    }
    bool ok = writePng(image, path);
    cairo_surface_destroy(image);
    return ok;
}

gfx::Point DesktopWindow::screenPoint(float windowX, float windowY) const {
    gfx::Point p{windowX / static_cast<float>(scale_), windowY / static_cast<float>(scale_)};
    return frame_.screenPoint(p);
}

}  // namespace host
