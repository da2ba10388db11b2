#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace audio {

// The output on OpenAL Soft: one source per voice, one buffer per sound. A source plays
// relative to the listener, with its gain as the volume and the pan as its position from
// left to right at distance 1.
class OpenALOutput final : public AudioOutput {
public:
    static constexpr int kVoices = 32;

    // Opens the default device; nothing when there is none (a machine without sound card).
    static std::unique_ptr<OpenALOutput> open();
    ~OpenALOutput() override;

    SoundId addSound(const SoundFile& sound) override;
    void play(int voice, SoundId sound, float gain, float pitch, float pan, bool loop) override;
    void stop(int voice) override;
    void setMuted(bool muted) override;
    // Through ALC_SOFT_pause_device, where the device offers it.
    void setPaused(bool paused) override;
    bool isPaused() const override { return paused_; }
    bool canPause() const { return pauseDevice_ != nullptr; }

    // The OpenAL source of a voice (0 when it has none), for tests that look at it.
    unsigned source(int voice) const;

private:
    OpenALOutput(ALCdevice_struct* device, ALCcontext_struct* context);
    void makeCurrent() const;
    void checkErrors(const char* what);

    ALCdevice_struct* device_;
    ALCcontext_struct* context_;
    std::vector<unsigned> sources_;
    std::vector<unsigned> buffers_;
    bool errorLogged_ = false;
    void (*pauseDevice_)(ALCdevice_struct*) = nullptr;
    void (*resumeDevice_)(ALCdevice_struct*) = nullptr;
    bool paused_ = false;
};

}  // namespace audio
