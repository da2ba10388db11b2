// Compositing a full frame from cached surfaces, and hit testing, against the frame
// budget of a 60 Hz screen (16.7 ms): the counter "of_frame" is the share of one frame.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// In seconds, because the library computes rate counters per second whatever unit a benchmark
// prints.
constexpr double kFrameBudget = 1.0 / 60.0;

class Curve : public ui::View {
public:
    using View::View;
    // Strokes a sine wave across the whole bounds and ignores the rectangle passed in. In the
    // scene's 320 by 40 view that is 161 points, two apart, around y = 20 with a swing of about
    // 13.3 to either side, so the line stays inside the view.
    void drawRect(gfx::Context& ctx, const gfx::Rect&) override {
        ctx.setStrokeColor(gfx::Color::rgb(0.129f, 0.745f, 0.475f));
        ctx.setLineWidth(2);
        ctx.beginPath();
        gfx::Rect b = bounds();
        for (int x = 0; x <= int(b.width()); x += 2) {
            float y = b.height() / 2 + std::sin(x / 20.0f) * b.height() / 3;
            if (x == 0) ctx.moveToPoint(0, y); else ctx.addLineToPoint(float(x), y);
        }
        ctx.strokePath();
    }
};

gfx::ImagePtr icon(float scale) {
    // The icon is 24 points wide, so scale 2 gives 48 pixels and a disc of radius 19.2 around (24,
    // 24).
    int px = int(24 * scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(s);
    // An alpha of 0.8 means the icon has to be blended with what lies under it.
    cairo_set_source_rgba(cr, 0.9, 0.6, 0.1, 0.8);
    cairo_arc(cr, px / 2.0, px / 2.0, px / 2.5, 0, 6.2832);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = gfx::Image::fromSurface(s, scale);
    // Gives up this function's own reference; the image is the only thing returned.
    cairo_surface_destroy(s);
    return image;
}

// The scene picks texts with % 10, so that number and the length of this list must change
// together.
const char* kTexts[] = {"PROMILLE", "ÖL", "VIN", "SPRIT", "DRINK", "HISTORIK", "ÅLDER", "VIKT", "LÄNGD", "0,42"};

// 200 views: 10 rows of 19 (labels and images) in containers, plus a drawn curve.
struct Scene {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::vector<std::shared_ptr<ui::View>> containers;
    explicit Scene(float scale) {
        // The screen, the icon and the benchmark's contexts all get the same scale, so cached
        // pixels match the target's pixels one to one.
        ui::Screen::mainScreen().setScale(scale);
        window->setBackgroundColor(gfx::Color::white(0.1f));
        window->makeKeyAndVisible();
        auto image = icon(scale);
        int count = 0;
        for (int row = 0; row < 10; ++row) {
            auto c = std::make_shared<ui::View>(gfx::Rect{0, float(row * 44), 320, 44});
            c->setBackgroundColor(gfx::Color::white(row % 2 ? 0.2f : 0.25f));
            window->addSubview(c);
            containers.push_back(c);
            ++count;
            for (int i = 0; i < 18; ++i) {
                // Views start every 17 points but are 40 wide, so neighbours overlap by 23 points.
                // As the labels have clear backgrounds, the overlaps are real blending work. The
                // last one starts at 289 and reaches 329, past the container's 320.
                gfx::Rect f{float(i * 17), 2, 40, 40};
                // Every third view is an image, which makes six images and twelve labels in each
                // row.
                if (i % 3 == 0) {
                    auto iv = std::make_shared<ui::ImageView>(image);
                    iv->setCenter({f.midX(), f.midY()});
                    c->addSubview(iv);
                } else {
                    auto label = std::make_shared<ui::Label>(f);
                    label->setBackgroundColor(gfx::Color::clear());
                    label->setTextColor(gfx::Color::whiteColor());
                    label->setFont(gfx::Font::systemFont(12));
                    label->setText(kTexts[(row + i) % 10]);
                    c->addSubview(label);
                }
                ++count;
            }
        }
        // The rows take 10 * 44 = 440 points, so the curve fills the remaining 40 of a 480 point
        // high screen.
        auto curve = std::make_shared<Curve>(gfx::Rect{0, 440, 320, 40});
        window->addSubview(curve);
        ++count;
        // Rows and curve come to 10 * 19 + 1 = 191 views, and nine views of one point each bring
        // the count to 200. The window itself is not counted.
        while (count < 200) {
            auto v = std::make_shared<ui::View>(gfx::Rect{float(count), 0, 1, 1});
            window->addSubview(v);
            ++count;
        }
    }
};

void BM_CompositeCachedFrame(benchmark::State& state) {
    float scale = 2;
    Scene scene(scale);
    // 320 by 480 points at scale 2.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    {
        // Renders once before the timing, in a scope of its own so that this context is gone when
        // the loop starts. Without it the first iteration would also pay for drawing the text,
        // icons and curve.
        gfx::Context warm(target, scale);
        ui::Renderer::render(*scene.window, warm);  // draws every cache once
    }
    for (auto _ : state) {
        gfx::Context ctx(target, scale);
        ui::Renderer::render(*scene.window, ctx);
        // Completes any pending drawing on the surface, so that its cost falls inside the
        // iteration.
        cairo_surface_flush(target);
    }
    // The rate flag multiplies the budget by the iterations and divides by the elapsed time; the
    // inversion turns that into time per iteration over budget. A frame of 4 ms gives 0.004 * 60 =
    // 0.24.
    state.counters["of_frame"] = benchmark::Counter(kFrameBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CompositeCachedFrame)->Unit(benchmark::kMillisecond);

// The floor of any frame: one full-screen copy of a ready surface.
void BM_BaselineFullScreenCopy(benchmark::State& state) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    {
        cairo_t* cr = cairo_create(source);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 640, 960);
        // The gradient runs from half transparent to opaque. Cairo's default operator therefore
        // has to blend the source over the target, which a fully opaque source would not need. It
        // is painted once, ahead of the timing.
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0, 0, 0.5);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 1, 1);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_destroy(cr);
    }
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    state.counters["of_frame"] = benchmark::Counter(kFrameBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_BaselineFullScreenCopy)->Unit(benchmark::kMicrosecond);

// 200 interactive views; the point lies in the back-most one, so every view in front of
// it is asked first.
void BM_HitTest200Views(benchmark::State& state) {
    ui::Screen::mainScreen().setScale(1);
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    std::vector<std::shared_ptr<ui::View>> containers;
    for (int c = 0; c < 10; ++c) {
        auto container = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
        window->addSubview(container);
        // The small views begin at (20, 100), so none of these 190 contains the tested point (5,
        // 5), while all ten containers do.
        for (int i = 0; i < 19; ++i)
            container->addSubview(std::make_shared<ui::View>(gfx::Rect{float(20 + i * 15), float(100 + c * 30), 10, 10}));
    }
    auto target = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
    window->subviews().front()->insertSubviewAtIndex(target, 0);
    for (auto _ : state) {
        ui::View* hit = window->hitTest({5, 5});
        benchmark::DoNotOptimize(hit);
    }
    state.counters["of_frame"] = benchmark::Counter(kFrameBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitTest200Views)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark builds its views, so that resources can be found from the start.
    fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
    ::benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with an error and does not start a run with settings
    // nobody asked for.
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
