#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Date.h"

namespace audio {

class SoundRecorder;

// The handle of a sounding effect.
struct EffectHandle {
    std::uint64_t id = 0;
    bool operator==(const EffectHandle&) const = default;
};

// The sound-effect player. Effects are sound files of the bundle, found by file name
// ("klick.caf", "menyval.wav.caf"), read and decoded once and then kept. Up to 32 effects
// sound at once; a play while all 32 are sounding is dropped without error. An effect
// sounds for its length (divided by its pitch) on the run loop's clock, also when there
// is no audio device, so the limit holds the same in a headless run as on a sound card.
//
// The device mixes only while there is something to hear: once no effect has sounded for
// kQuietBeforePause it is paused (also in the background), and the next play resumes it
// before it starts, so that play is heard from its first sample. Main thread only.
class SoundEffects {
public:
    static constexpr int kMaxSoundingEffects = 32;
    static constexpr fnd::TimeInterval kQuietBeforePause = 2.0;

    // Made on first use, on OpenAL's default device; without one it stays silent and
    // says so once in the log.
    static SoundEffects& sharedInstance();

    // A player on the given output; none means no audio device (logged once).
    explicit SoundEffects(std::unique_ptr<AudioOutput> output);
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // With the silent switch honoured and on, nothing is heard.
    bool honourSilentSwitch() const { return honourSilentSwitch_; }
    void setHonourSilentSwitch(bool honour);
    // The switch itself: set by the host (a key, a command-line flag) or by tests.
    bool silentSwitchOn() const { return silentSwitchOn_; }
    void setSilentSwitchOn(bool on);
    bool isSilenced() const { return honourSilentSwitch_ && silentSwitchOn_; }

    // Reads and decodes the file into the cache; a cached name does nothing more. False
    // when the file cannot be loaded (logged the first time only).
    bool preloadEffect(std::string_view fileName);
    bool isPreloaded(std::string_view fileName) const;

    // Plays an effect, loading it first when it is not cached. Volume 0 … 1, pitch 1 is
    // the recorded speed, pan -1 (left) … 1 (right). Nothing when the file cannot be
    // loaded or all 32 voices are sounding.
    std::optional<EffectHandle> playEffect(std::string_view fileName, float volume, float pitch, float pan, bool loop);
    void stopEffect(EffectHandle handle);
    bool isSounding(EffectHandle handle) const;
    int soundingEffectCount() const;

    bool hasAudioDevice() const { return output_ != nullptr; }
    // Whether the device is paused for want of anything to play.
    bool isDevicePaused() const { return output_ && output_->isPaused(); }
    // How many files have been read and decoded so far.
    std::size_t decodeCount() const { return decodeCount_; }

private:
    friend class SoundRecorder;

    struct Effect {
        bool loaded = false;
        AudioOutput::SoundId sound = 0;
        fnd::TimeInterval duration = 0.0;
    };
    struct Voice {
        std::uint64_t id = 0;  // 0: free
        fnd::Date end;
        bool loop = false;
    };

    const Effect& load(std::string_view fileName);
    void releaseFinishedVoices();
    const Voice* voiceOf(EffectHandle handle) const;
    // Pauses the device kQuietBeforePause after the last effect that sounds ends (none
    // while an effect loops).
    void scheduleQuietCheck();

    std::unique_ptr<AudioOutput> output_;
    std::map<std::string, Effect, std::less<>> cache_;
    Voice voices_[kMaxSoundingEffects];
    std::uint64_t nextId_ = 1;
    std::size_t decodeCount_ = 0;
    bool honourSilentSwitch_ = false;
    bool silentSwitchOn_ = false;
    std::vector<SoundRecorder*> recorders_;
    std::uint64_t quietCheck_ = 0;
};

}  // namespace audio
