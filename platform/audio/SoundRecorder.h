#pragma once

#include <string>
#include <vector>

#include "platform/audio/SoundEffects.h"

namespace audio {

// Records, while it lives, every play a player is asked for, and every preload, so that
// tests can assert what a person would hear. Several recorders may listen at once.
class SoundRecorder {
public:
    enum class Outcome {
        Heard,     // sounding and audible
        Silenced,  // sounding, but the silent switch keeps it from being heard
        Dropped,   // all 32 voices were sounding
        NotLoaded  // the file could not be loaded
    };

    struct Play {
        std::string fileName;
        float volume = 0.0f;
        float pitch = 0.0f;
        float pan = 0.0f;
        bool loop = false;
        Outcome outcome = Outcome::Heard;
    };

    explicit SoundRecorder(SoundEffects& player = SoundEffects::sharedInstance());
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // Every play, in the order asked for, whatever came of it.
    const std::vector<Play>& plays() const { return plays_; }
    // Only the plays that were heard.
    std::vector<Play> heard() const;
    // File names handed to preloadEffect, in order, repeats included.
    const std::vector<std::string>& preloads() const { return preloads_; }
    void clear();

private:
    friend class SoundEffects;

    SoundEffects* player_;
    std::vector<Play> plays_;
    std::vector<std::string> preloads_;
};

}  // namespace audio
