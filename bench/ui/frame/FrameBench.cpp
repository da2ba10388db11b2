#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Context.h"
#include "platform/host/Desktop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

// One whole frame of the desktop at scale 2 (640 × 960 pixels): the screen composited
// from the layer caches, the status bar drawn, the picture copied into the window's
// texture and shown (SDL's dummy video driver unless another is asked for). Every figure
// is given as a share of the 60 Hz frame budget; the copy of the frame's bytes alone is
// the floor that an upload cannot beat, measured in the same run.

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;

// A drawn view in the manner of the curve: a polyline over its width.
class Curve : public ui::View {
public:
    using View::View;
    void drawRect(gfx::Context& context, const gfx::Rect&) override {
        context.setStrokeColor(gfx::Color::rgb(0.129f, 0.745f, 0.475f));
        context.setLineWidth(2);
        gfx::Rect b = bounds();
        context.moveToPoint(0, b.height());
        for (float x = 0; x <= b.width(); x += 4)
            context.addLineToPoint(x, b.height() * (0.5f + 0.4f * std::sin(x / 25.0f)));
        context.strokePath();
    }
};

struct Scene {
    std::unique_ptr<host::Desktop> desktop;
    std::shared_ptr<ui::Window> window;
    std::vector<std::shared_ptr<ui::View>> views;

    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
        host::DesktopOptions options;
        options.scale = 2;
        desktop = std::make_unique<host::Desktop>(options);
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(gfx::Color::white(0.15f));
        const char* texts[] = {"PROMILLE", "0,35", "ÖL 33 CL", "VIN 15 CL", "SPRIT 4 CL", "MÅNDAG 21 DECEMBER",
                               "STANDARDGLAS", "LÄGG TILL", "HISTORIK", "PROFIL"};
        // Rows of a label over a coloured cell, as a screen of the app has them.
        for (int i = 0; i < 24; ++i) {
            auto cell = std::make_shared<ui::View>(gfx::Rect{10, 40.0f + i * 18.0f, 300, 16});
            cell->setBackgroundColor(gfx::Color::rgb(0.2f, 0.25f + 0.02f * static_cast<float>(i % 10), 0.3f, 0.9f));
            auto label = std::make_shared<ui::Label>(gfx::Rect{4, 0, 292, 16});
            label->setText(texts[i % 10]);
            label->setBackgroundColor(std::nullopt);
            label->setTextColor(gfx::Color::whiteColor());
            cell->addSubview(label);
            window->addSubview(cell);
            views.push_back(label);
        }
        auto curve = std::make_shared<Curve>(gfx::Rect{0, 300, 320, 160});
        curve->setBackgroundColor(std::nullopt);
        window->addSubview(curve);
        views.push_back(curve);
        window->makeKeyAndVisible();
        desktop->showFrame();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void reportBudget(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    double perFrame = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["budget_%"] = 100.0 * perFrame / kFrameBudget;
}

// The floor: copying the frame's bytes once.
void BM_CopyFrameBytes(benchmark::State& state) {
    auto& s = scene();
    cairo_surface_t* src = s.desktop->screen().surface();
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(src)) *
                   static_cast<size_t>(cairo_image_surface_get_height(src));
    std::vector<unsigned char> dst(bytes);
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(dst.data(), cairo_image_surface_get_data(src), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportBudget(state, std::chrono::steady_clock::now() - begin);
}
BENCHMARK(BM_CopyFrameBytes);

// Upload and show a finished picture.
void BM_UploadFrame(benchmark::State& state) {
    auto& s = scene();
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) s.desktop->window().present(s.desktop->screen().surface());
    reportBudget(state, std::chrono::steady_clock::now() - begin);
}
BENCHMARK(BM_UploadFrame);

// A frame of a screen whose content is cached: composite, status bar, upload, show.
void BM_CompositeAndUploadFrame(benchmark::State& state) {
    auto& s = scene();
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) s.desktop->showFrame();
    reportBudget(state, std::chrono::steady_clock::now() - begin);
}
BENCHMARK(BM_CompositeAndUploadFrame);

// The worst frame: every label and the curve draw afresh first.
void BM_RedrawCompositeAndUploadFrame(benchmark::State& state) {
    auto& s = scene();
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (auto& v : s.views) v->setNeedsDisplay();
        s.desktop->showFrame();
    }
    reportBudget(state, std::chrono::steady_clock::now() - begin);
}
BENCHMARK(BM_RedrawCompositeAndUploadFrame);

}  // namespace

BENCHMARK_MAIN();
