#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace audio {

// A decoded sound effect: 16-bit mono samples. Files with more channels are mixed down
// to one, so that pan works the same for every effect.
struct SoundFile {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;

    fnd::TimeInterval duration() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }

    // Reads and decodes a file that libsndfile understands (CAF, WAV, …). On failure the
    // text says why, for the log.
    static std::variant<SoundFile, std::string> decode(const std::filesystem::path& path);
};

}  // namespace audio
