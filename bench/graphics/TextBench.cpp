#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

// Layout and drawing of a screenful of label texts: 100 short Swedish texts, each in its
// own label box, drawn into one frame at scale 2. The uncached run lays every text out
// afresh and is the baseline for the cached one.

namespace {

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        const char* words[] = {"PROMILLE", "HISTORIK", "ÖL", "VIN", "SPRIT", "CIDER/\nBLANDDRYCK", "DRINK",
                               "0,35‰", "STANDARDGLAS", "FÖRSTA DRYCKEN", "MÅNDAG 21 DECEMBER", "LÄGG TILL",
                               "KLAR", "AVBRYT", "PROFIL", "VIKT", "LÄNGD", "ÅLDER", "KVINNA", "MAN"};
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) out.push_back(std::string(words[i % 20]) + " " + std::to_string(i));
        return out;
    }();
    return t;
}

struct Labels {
    std::vector<gfx::TextStyle> styles;
    std::vector<gfx::Rect> rects;
    Labels() {
        fnd::Bundle::main().setResourcesPath(NYKTER_SOURCE_RESOURCES);
        const char* faces[] = {"DINNextLTPro-Light", "DINNextLTPro-Regular", "DINNextLTPro-Bold"};
        for (int i = 0; i < 100; ++i) {
            gfx::TextStyle s;
            s.font = gfx::Font::named(faces[i % 3], 14.0f + static_cast<float>(i % 4) * 2);
            s.box = {150, 0};
            s.numberOfLines = i % 5 == 0 ? 0 : 1;
            s.alignment = static_cast<gfx::TextAlignment>(i % 3);
            styles.push_back(s);
            rects.emplace_back(static_cast<float>((i % 2) * 160), static_cast<float>((i / 2) * 9.6), 150.0f, 40.0f);
        }
    }
};

Labels& labels() {
    static Labels l;
    return l;
}

template <bool Cached>
void drawAll(gfx::Context& c) {
    Labels& l = labels();
    const auto& t = texts();
    for (size_t i = 0; i < t.size(); ++i) {
        auto layout = Cached ? gfx::TextLayout::make(t[i], l.styles[i]) : gfx::TextLayout::makeUncached(t[i], l.styles[i]);
        benchmark::DoNotOptimize(layout->size());
        layout->draw(c, l.rects[i], gfx::Color::whiteColor());
    }
}

void BM_LabelsUncached(benchmark::State& state) {
    auto c = gfx::Context::makeBitmap({320, 480}, 2);
    drawAll<false>(*c);  // warm the glyph caches, as a running app has them
    for (auto _ : state) drawAll<false>(*c);
}
BENCHMARK(BM_LabelsUncached)->Unit(benchmark::kMicrosecond);

void BM_LabelsCached(benchmark::State& state) {
    auto c = gfx::Context::makeBitmap({320, 480}, 2);
    drawAll<true>(*c);
    for (auto _ : state) drawAll<true>(*c);
}
BENCHMARK(BM_LabelsCached)->Unit(benchmark::kMicrosecond);

// Measuring only (sizeToFit of every label), cached.
void BM_LabelsMeasureCached(benchmark::State& state) {
    Labels& l = labels();
    const auto& t = texts();
    for (size_t i = 0; i < t.size(); ++i) gfx::sizeOfText(t[i], l.styles[i]);
    for (auto _ : state)
        for (size_t i = 0; i < t.size(); ++i) benchmark::DoNotOptimize(gfx::sizeOfText(t[i], l.styles[i]));
}
BENCHMARK(BM_LabelsMeasureCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
