/*
 * Turns a sound file into 16-bit mono samples through libsndfile, refusing unusable headers before
 * any sample memory is taken.
 */
#include "platform/audio/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>

namespace audio {

namespace {
// Longer than any effect should be; a file beyond it is not an effect and would only
// take memory.
constexpr sf_count_t kMaxSeconds = 60;

struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
}  // namespace

std::variant<SoundFile, std::string> SoundFile::decode(const std::filesystem::path& path) {
    // Zeroed because sf_open wants the format field 0 when reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, Closer> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return std::string(sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate < 1) return std::string("no channels or no sample rate");
    if (info.frames <= 0) return std::string("no sound in it");
    // Compared in frames: at 44100 Hz the limit is 60 * 44100 = 2646000, and exactly that many
    // still pass.
    if (info.frames > kMaxSeconds * info.samplerate) return std::string("longer than a sound effect may be");

    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> interleaved(static_cast<std::size_t>(info.frames) * channels);
    sf_count_t read = sf_readf_short(file.get(), interleaved.data(), info.frames);
    // Fewer frames than the header promised are accepted; the sample count, and with it the
    // duration, follows what was read.
    if (read <= 0) return std::string("cannot read its samples: ") + sf_strerror(file.get());

    SoundFile sound;
    sound.sampleRate = info.samplerate;
    sound.samples.resize(static_cast<std::size_t>(read));
    if (channels == 1) {
        std::copy_n(interleaved.begin(), sound.samples.size(), sound.samples.begin());
    } else {
        for (std::size_t f = 0; f < sound.samples.size(); ++f) {
            // Summed in 32 bits, as two samples of 32767 make 65534. The mean fits 16 bits again
            // and is cut toward zero: (100 - 51) / 2 gives 24.
            std::int32_t sum = 0;
            for (std::size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
            sound.samples[f] = static_cast<std::int16_t>(sum / static_cast<std::int32_t>(channels));
        }
    }
    return sound;
}

}  // namespace audio
