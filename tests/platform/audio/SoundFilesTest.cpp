#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/audio/SoundFile.h"
#include "platform/foundation/Bundle.h"

namespace {

// The ten sounds of the app, under their exact names (double extensions included), each
// a real, short, audible effect.
TEST(SoundFiles, TheTenSoundsExistDecodeAndLastUnderOneSecond) {
    const char* names[] = {"avbryt.caf", "back.wav.caf", "dryckvyn_intro.caf", "ev_glas_animeras-ner.caf",
                           "glas.caf", "klar_ok.caf", "klick.caf", "menyval.wav.caf", "plus.caf", "ready.caf"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto path = fnd::Bundle::main().pathForResource(name);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->parent_path().filename(), "sounds");
        auto decoded = audio::SoundFile::decode(*path);
        ASSERT_TRUE(std::holds_alternative<audio::SoundFile>(decoded)) << std::get<std::string>(decoded);
        const auto& sound = std::get<audio::SoundFile>(decoded);
        EXPECT_GT(sound.duration(), 0.01);
        EXPECT_LT(sound.duration(), 1.0);
        int peak = 0;
        for (auto s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 16000);  // not silence
        EXPECT_LT(std::abs(sound.samples.back()), 100);  // fades out instead of ending in a click
    }
}

}  // namespace
