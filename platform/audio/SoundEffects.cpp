/*
 * Plays effects on a fixed set of voices and keeps its own account of when each one ends. A play
 * goes through the cache, decoding on first use, takes a free voice, works out its end and hands
 * the sound to the output under that voice's index. Whether a handle still sounds and when the
 * device may pause are worked out from the voices, not asked of the output, so the code also runs
 * with output_ null.
 */
#include "platform/audio/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/audio/OpenALOutput.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace audio {

namespace {
// Values OpenAL would refuse, and a pitch that would make an effect last for ever, are
// brought into range.
float clampedVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
float clampedPitch(float p) { return std::isnan(p) ? 1.0f : std::clamp(p, 0.01f, 100.0f); }
float clampedPan(float p) { return std::isnan(p) ? 0.0f : std::clamp(p, -1.0f, 1.0f); }
}  // namespace

SoundEffects& SoundEffects::sharedInstance() {
    static SoundEffects shared(OpenALOutput::open());
    return shared;
}

SoundEffects::SoundEffects(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {
    if (!output_) fnd::logLine("sound: no audio device; sound effects are silent");
    // Opened with nothing to play: quiet from now on.
    scheduleQuietCheck();
}

// The check's lambda holds this, so it must not outlive the player. A recorder that does outlive
// it finds player_ null and leaves the list alone.
SoundEffects::~SoundEffects() {
    if (quietCheck_) fnd::RunLoop::main().cancel(quietCheck_);
    for (SoundRecorder* r : recorders_) r->player_ = nullptr;
}

// At most one check is pending: the old one is cancelled before the latest end is sought. With
// effects ending 1 s and 3 s from now, the check runs in 3 + 2 = 5 s; with none sounding, in 2 s.
void SoundEffects::scheduleQuietCheck() {
    if (!output_) return;
    auto& loop = fnd::RunLoop::main();
    if (quietCheck_) loop.cancel(quietCheck_);
    quietCheck_ = 0;
    fnd::Date quietFrom = fnd::Date::now();
    for (const Voice& v : voices_) {
        if (v.id == 0) continue;
        if (v.loop) return;  // its stop looks again
        quietFrom = std::max(quietFrom, v.end);
    }
    // The host's kind of call: the device is the phone's, and pauses in the background too.
    quietCheck_ = loop.hostCallAt(quietFrom + kQuietBeforePause, [this] {
        // Cleared first: this call is already running, and scheduleQuietCheck would otherwise
        // cancel its id.
        quietCheck_ = 0;
        releaseFinishedVoices();
        if (soundingEffectCount() > 0)
            scheduleQuietCheck();
        else
            output_->setPaused(true);
    });
}

void SoundEffects::setHonourSilentSwitch(bool honour) {
    honourSilentSwitch_ = honour;
    if (output_) output_->setMuted(isSilenced());
}

void SoundEffects::setSilentSwitchOn(bool on) {
    silentSwitchOn_ = on;
    if (output_) output_->setMuted(isSilenced());
}

// The reference stays valid while other effects are loaded, since map entries do not move and none
// is erased here.
const SoundEffects::Effect& SoundEffects::load(std::string_view fileName) {
    if (auto it = cache_.find(fileName); it != cache_.end()) return it->second;

    Effect effect;
    std::string name(fileName);
    auto path = fnd::Bundle::main().pathForResource(fileName);
    if (!path) {
        fnd::logLine("sound: effect \"" + name + "\" is not in the bundle; it stays silent");
    } else {
        // Counts attempts, so a file that fails to decode is counted; a name not in the bundle is
        // not.
        ++decodeCount_;
        auto decoded = SoundFile::decode(*path);
        if (auto* error = std::get_if<std::string>(&decoded)) {
            fnd::logLine("sound: effect \"" + name + "\" cannot be decoded (" + *error + "); it stays silent");
        } else {
            const SoundFile& sound = std::get<SoundFile>(decoded);
            // Does not depend on the output: without a device, or when it refuses the sound, a
            // play still takes a voice for the effect's length.
            effect.loaded = true;
            effect.duration = sound.duration();
            if (output_) {
                effect.sound = output_->addSound(sound);
                if (effect.sound == 0)
                    fnd::logLine("sound: the audio device cannot take effect \"" + name + "\"; it plays silently");
            }
        }
    }
    // Failures are kept too, so that a missing file is logged once and not searched for
    // again at every play.
    return cache_.emplace(std::move(name), effect).first->second;
}

bool SoundEffects::preloadEffect(std::string_view fileName) {
    for (SoundRecorder* r : recorders_) r->preloads_.emplace_back(fileName);
    return load(fileName).loaded;
}

bool SoundEffects::isPreloaded(std::string_view fileName) const {
    auto it = cache_.find(fileName);
    return it != cache_.end() && it->second.loaded;
}

void SoundEffects::releaseFinishedVoices() {
    const fnd::Date now = fnd::Date::now();
    for (Voice& v : voices_)
        if (v.id != 0 && !v.loop && v.end <= now) v.id = 0;
}

std::optional<EffectHandle> SoundEffects::playEffect(std::string_view fileName, float volume, float pitch,
                                                     float pan, bool loop) {
    // Recorders get the values as asked for, before clamping.
    SoundRecorder::Play record{std::string(fileName), volume, pitch, pan, loop, SoundRecorder::Outcome::Heard};
    auto report = [&](SoundRecorder::Outcome outcome) {
        record.outcome = outcome;
        for (SoundRecorder* r : recorders_) r->plays_.push_back(record);
    };

    const Effect& effect = load(fileName);
    if (!effect.loaded) {
        report(SoundRecorder::Outcome::NotLoaded);
        return std::nullopt;
    }
    releaseFinishedVoices();
    auto free = std::find_if(std::begin(voices_), std::end(voices_), [](const Voice& v) { return v.id == 0; });
    if (free == std::end(voices_)) {
        report(SoundRecorder::Outcome::Dropped);
        return std::nullopt;
    }

    const float p = clampedPitch(pitch);
    // Ids rise from 1, so an old handle does not match the voice's next user, and 0 remains the
    // mark of a free voice.
    free->id = nextId_++;
    free->loop = loop;
    // The clock is read after load, so decoding time does not shorten the effect. 3 s at pitch 1.5
    // end 2 s from now.
    free->end = fnd::Date::now() + effect.duration / p;
    if (output_) {
        // Running again before the voice starts, so the effect is heard from its start.
        output_->setPaused(false);
        output_->play(static_cast<int>(free - std::begin(voices_)), effect.sound, clampedVolume(volume), p,
                      clampedPan(pan), loop);
        scheduleQuietCheck();
    }
    report(isSilenced() ? SoundRecorder::Outcome::Silenced : SoundRecorder::Outcome::Heard);
    return EffectHandle{free->id};
}

const SoundEffects::Voice* SoundEffects::voiceOf(EffectHandle handle) const {
    // A stopped voice keeps its old end and loop beside id 0, so without this test an empty handle
    // could match it.
    if (handle.id == 0) return nullptr;
    const fnd::Date now = fnd::Date::now();
    for (const Voice& v : voices_)
        if (v.id == handle.id && (v.loop || v.end > now)) return &v;
    return nullptr;
}

void SoundEffects::stopEffect(EffectHandle handle) {
    const Voice* v = voiceOf(handle);
    if (!v) return;
    const auto index = v - std::begin(voices_);
    voices_[index].id = 0;
    if (output_) {
        output_->stop(static_cast<int>(index));
        // The stopped effect may have been a loop, and a loop keeps the check from being set.
        scheduleQuietCheck();
    }
}

bool SoundEffects::isSounding(EffectHandle handle) const { return voiceOf(handle) != nullptr; }

int SoundEffects::soundingEffectCount() const {
    const fnd::Date now = fnd::Date::now();
    return static_cast<int>(std::count_if(std::begin(voices_), std::end(voices_),
                                          [&](const Voice& v) { return v.id != 0 && (v.loop || v.end > now); }));
}

}  // namespace audio
