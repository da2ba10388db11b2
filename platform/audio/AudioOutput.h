#pragma once

#include <cstdint>

#include "platform/audio/SoundFile.h"

namespace audio {

// Where the player's voices become sound. The player decides which voice plays what and
// when a voice is free again; an output only carries that out.
class AudioOutput {
public:
    using SoundId = std::uint32_t;

    virtual ~AudioOutput() = default;

    // Hands decoded samples to the output; 0 when it cannot take them.
    virtual SoundId addSound(const SoundFile& sound) = 0;
    // Starts the sound on the voice (0 … 31), cutting off whatever that voice was playing.
    // Pan runs from -1 (left) to 1 (right).
    virtual void play(int voice, SoundId sound, float gain, float pitch, float pan, bool loop) = 0;
    virtual void stop(int voice) = 0;
    // Muted, nothing is heard, but voices keep playing (as under the phone's silent switch).
    virtual void setMuted(bool muted) = 0;
    // Paused, the device mixes nothing and costs no time; sounds and voices stay, and
    // play resumes where the device left off. An output that cannot pause stays running.
    virtual void setPaused(bool) {}
    virtual bool isPaused() const { return false; }
};

}  // namespace audio
