// Synthesises the app's ten sound effects and writes them as 16-bit PCM CAF files,
// 44.1 kHz mono. Everything is computed from fixed numbers and a fixed noise seed, so
// running it again gives the same files byte for byte.
//
//   nykter_make_sounds <output folder>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate + 0.5), 0.0); }

double timeOf(std::size_t i) { return static_cast<double>(i) / kRate; }

// A fixed-seed generator, so that noise is the same on every run and every machine.
class Noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    }

private:
    std::uint64_t state_ = 0x4e796b746572ULL;
};

// Adds a sine partial with an exponential decay, starting at `start` seconds.
void addPartial(Samples& s, double start, double freq, double amp, double decay, double attack = 0.002) {
    double phase = 0.0;
    for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
        double t = timeOf(i) - start;
        double env = std::exp(-t / decay) * std::min(1.0, t / attack);
        s[i] += amp * env * std::sin(phase);
        phase += 2.0 * kPi * freq / kRate;
    }
}

// A sine whose frequency glides from f0 to f1 over the sound, with its own envelope.
void addGlide(Samples& s, double start, double length, double f0, double f1, double amp,
              const std::function<double(double)>& envelope) {
    double phase = 0.0;
    auto first = static_cast<std::size_t>(start * kRate);
    auto last = std::min(s.size(), static_cast<std::size_t>((start + length) * kRate));
    for (std::size_t i = first; i < last; ++i) {
        double u = (timeOf(i) - start) / length;
        double f = f0 * std::pow(f1 / f0, u);
        s[i] += amp * envelope(u) * std::sin(phase);
        phase += 2.0 * kPi * f / kRate;
    }
}

// A burst of noise, smoothed by a one-pole low-pass of the given strength (0 … 1).
void addNoiseBurst(Samples& s, double start, double decay, double amp, double smoothing, Noise& noise) {
    double low = 0.0;
    for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
        double t = timeOf(i) - start;
        double n = noise.next();
        low = low * smoothing + n * (1.0 - smoothing);
        s[i] += amp * std::exp(-t / decay) * (n - low);
    }
}

// A glass struck: inharmonic partials that ring and die away, with a small tick on top.
void addClink(Samples& s, double start, double base, double amp, double ring, Noise& noise) {
    const double ratios[] = {1.0, 1.47, 2.09, 2.56, 3.39};
    const double levels[] = {1.0, 0.55, 0.4, 0.22, 0.12};
    for (int k = 0; k < 5; ++k) addPartial(s, start, base * ratios[k], amp * levels[k], ring / (1.0 + 0.6 * k), 0.0005);
    addNoiseBurst(s, start, 0.003, amp * 0.5, 0.2, noise);
}

// A soft tone with a little of its octave, as in a confirm or cancel beep.
void addTone(Samples& s, double start, double length, double freq, double amp) {
    addGlide(s, start, length, freq, freq, amp, [](double u) { return std::min(1.0, u * 25.0) * std::pow(1.0 - u, 2.0); });
    addGlide(s, start, length, freq * 2.0, freq * 2.0, amp * 0.25, [](double u) { return std::min(1.0, u * 25.0) * std::pow(1.0 - u, 3.0); });
}

// Scales to the given peak and fades out the last sixth (at least 5 ms) along a
// half cosine, so that no sound is cut off or ends in a click.
void finish(Samples& s, double peak) {
    double top = 0.0;
    for (double v : s) top = std::max(top, std::fabs(v));
    if (top > 0.0)
        for (double& v : s) v *= peak / top;
    std::size_t fade = std::min(s.size(), std::max<std::size_t>(kRate / 200, s.size() / 6));
    for (std::size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fade));
}

Samples klick(Noise& noise) {  // a picker step: a tiny dry tick
    Samples s = silence(0.03);
    addNoiseBurst(s, 0.0, 0.0025, 1.0, 0.5, noise);
    addPartial(s, 0.0, 3200.0, 0.6, 0.004, 0.0003);
    finish(s, 0.9);
    return s;
}

Samples menyval(Noise& noise) {  // a selection: a short, soft blip
    Samples s = silence(0.09);
    addPartial(s, 0.0, 1320.0, 1.0, 0.018, 0.001);
    addPartial(s, 0.0, 2640.0, 0.2, 0.01, 0.001);
    addNoiseBurst(s, 0.0, 0.002, 0.3, 0.3, noise);
    finish(s, 0.85);
    return s;
}

Samples back() {  // going back: two quick steps down
    Samples s = silence(0.16);
    addPartial(s, 0.0, 990.0, 1.0, 0.02, 0.001);
    addPartial(s, 0.06, 660.0, 1.0, 0.03, 0.001);
    finish(s, 0.85);
    return s;
}

Samples klarOk() {  // confirming: a rising fourth, soft
    Samples s = silence(0.36);
    addTone(s, 0.0, 0.14, 659.25, 1.0);
    addTone(s, 0.11, 0.25, 880.0, 1.0);
    finish(s, 0.8);
    return s;
}

Samples avbryt() {  // cancelling: the same pair, falling
    Samples s = silence(0.36);
    addTone(s, 0.0, 0.14, 659.25, 1.0);
    addTone(s, 0.11, 0.25, 493.88, 1.0);
    finish(s, 0.8);
    return s;
}

Samples glas(Noise& noise) {  // the type carousel: one glass clink
    Samples s = silence(0.6);
    addClink(s, 0.0, 2350.0, 1.0, 0.16, noise);
    finish(s, 0.85);
    return s;
}

Samples plus(Noise& noise) {  // the add button: a bright pop sweeping up
    Samples s = silence(0.2);
    addGlide(s, 0.0, 0.16, 420.0, 1500.0, 1.0, [](double u) { return std::min(1.0, u * 30.0) * (1.0 - u); });
    addNoiseBurst(s, 0.0, 0.004, 0.4, 0.4, noise);
    finish(s, 0.85);
    return s;
}

Samples dryckvynIntro() {  // the editor opens: a rising arpeggio
    Samples s = silence(0.8);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 4; ++k) {
        addPartial(s, 0.08 * k, notes[k], 1.0, 0.16, 0.004);
        addPartial(s, 0.08 * k, notes[k] * 2.0, 0.2, 0.08, 0.004);
    }
    finish(s, 0.8);
    return s;
}

Samples evGlasAnimerasNer(Noise& noise) {  // the drink flies down onto the strip and lands
    Samples s = silence(0.75);
    addGlide(s, 0.0, 0.42, 1800.0, 520.0, 0.5,
             [](double u) { return std::min(1.0, u * 6.0) * (1.0 - 0.6 * u); });
    addClink(s, 0.42, 1900.0, 1.0, 0.1, noise);
    finish(s, 0.85);
    return s;
}

Samples ready() {  // back on the per-mille screen: a two-note chime
    Samples s = silence(0.95);
    const double bell[] = {1.0, 2.0, 2.76, 5.4};
    const double level[] = {1.0, 0.35, 0.2, 0.08};
    for (int k = 0; k < 4; ++k) {
        addPartial(s, 0.0, 783.99 * bell[k], level[k], 0.3 / (1.0 + k), 0.002);
        addPartial(s, 0.14, 1174.66 * bell[k], level[k], 0.32 / (1.0 + k), 0.002);
    }
    finish(s, 0.8);
    return s;
}

bool write(const std::filesystem::path& path, const Samples& s) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<short> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    bool ok = sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
              static_cast<sf_count_t>(pcm.size());
    ok = (sf_close(file) == 0) && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Noise noise;
    const std::pair<const char*, Samples> sounds[] = {
        {"avbryt.caf", avbryt()},
        {"back.wav.caf", back()},
        {"dryckvyn_intro.caf", dryckvynIntro()},
        {"ev_glas_animeras-ner.caf", evGlasAnimerasNer(noise)},
        {"glas.caf", glas(noise)},
        {"klar_ok.caf", klarOk()},
        {"klick.caf", klick(noise)},
        {"menyval.wav.caf", menyval(noise)},
        {"plus.caf", plus(noise)},
        {"ready.caf", ready()},
    };
    bool ok = true;
    for (const auto& [name, samples] : sounds) ok = write(out / name, samples) && ok;
    return ok ? 0 : 1;
}
