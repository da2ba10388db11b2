/*
 * Plays the player's voices through OpenAL. Opening creates a device and a context, and the
 * constructor then makes up to 32 sources, whose index is the voice number. Samples are copied
 * into buffers whose OpenAL names serve as sound ids, and play attaches such a buffer to a voice's
 * source. Calls that touch sources, buffers or the listener first make this context current, and
 * the destructor releases everything in dependency order.
 */
#include "platform/audio/OpenALOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/Log.h"

namespace audio {

namespace {

// Looking for a device, the sound libraries tell standard error about every one they do
// not find: without a sound card ALSA alone writes nine lines, before the player's own
// one line saying that effects are silent. Their words go nowhere while the device
// opens, unless OpenAL Soft's log was asked for (ALSOFT_LOGLEVEL).
class QuietStandardError {
public:
    QuietStandardError() {
        // Returning here leaves saved_ at -1, so the destructor has nothing to restore.
        if (const char* level = std::getenv("ALSOFT_LOGLEVEL"); level && *level) return;
        // Text still buffered belongs to the real standard error, so it is written before the
        // descriptor is switched. The switch affects the whole process: other threads' messages
        // are lost too while it lasts.
        std::fflush(stderr);
        int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        // If the redirection fails, the copy is dropped and standard error stays as it was.
        if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenALOutput> OpenALOutput::open() {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    {
        // Lives only in this block, so the early returns below restore standard error as well.
        QuietStandardError quiet;
        device = alcOpenDevice(nullptr);
        if (!device) return nullptr;
        // The voice limit is the player's own; OpenAL Soft would hand out more.
        const ALCint attributes[] = {ALC_MONO_SOURCES, kVoices, ALC_STEREO_SOURCES, 0, 0};
        context = alcCreateContext(device, attributes);
        if (!context) {
            alcCloseDevice(device);
            return nullptr;
        }
    }
    // Past the quiet part: what the player itself has to say about the device is heard.
    return std::unique_ptr<OpenALOutput>(new OpenALOutput(device, context));
}

OpenALOutput::OpenALOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
        pauseDevice_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        resumeDevice_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        // Pausing needs both functions; with only one, a paused device could not be resumed, so
        // neither is kept.
        if (!pauseDevice_ || !resumeDevice_) pauseDevice_ = resumeDevice_ = nullptr;
    }
    makeCurrent();
    // Clears any earlier error, so that the check in the loop speaks only of alGenSources.
    alGetError();
    for (int i = 0; i < kVoices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // The device has no more sources to give; the voices made so far stay usable.
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        // Without rolloff, distance never lowers the volume, so gain alone sets it.
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        sources_.push_back(source);
    }
    if (sources_.size() < static_cast<std::size_t>(kVoices))
        fnd::logLine("sound: the audio device gives only " + std::to_string(sources_.size()) +
                     " voices; effects beyond them are silent");
    checkErrors("setting up the voices");
}

OpenALOutput::~OpenALOutput() {
    makeCurrent();
    for (ALuint s : sources_) alSourceStop(s);
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source.
    if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenALOutput::makeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenALOutput::checkErrors(const char* what) {
    ALenum error = alGetError();
    // alGetError has already cleared the error, so later failures are dropped silently after the
    // first is logged.
    if (error == AL_NO_ERROR || errorLogged_) return;
    errorLogged_ = true;
    const ALchar* text = alGetString(error);
    fnd::logLine(std::string("sound: OpenAL failed while ") + what + ": " + (text ? text : "unknown error"));
}

AudioOutput::SoundId OpenALOutput::addSound(const SoundFile& sound) {
    makeCurrent();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)), sound.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_.push_back(buffer);
    // OpenAL never hands out 0 as a buffer name, which leaves 0 free to mean failure.
    return buffer;
}

void OpenALOutput::play(int voice, SoundId sound, float gain, float pitch, float pan, bool loop) {
    ALuint source = this->source(voice);
    if (source == 0 || sound == 0) return;
    makeCurrent();
    // A source that is playing or paused rejects a new buffer, so it is stopped first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(sound));
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, pitch);
    // Places the sound on a half circle of radius 1 in front of the listener: pan 0.6 gives x 0.6
    // and z -0.8. Pan must stay within -1 and 1, or the root is not a number.
    alSource3f(source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    checkErrors("starting an effect");
}

void OpenALOutput::stop(int voice) {
    ALuint source = this->source(voice);
    if (source == 0) return;
    makeCurrent();
    alSourceStop(source);
    checkErrors("stopping an effect");
}

void OpenALOutput::setMuted(bool muted) {
    makeCurrent();
    // The listener's gain scales all sources at once and leaves each one's own gain and position
    // in the sound alone.
    alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
    checkErrors("muting");
}

void OpenALOutput::setPaused(bool paused) {
    // Without the extension paused_ stays false, so isPaused never reports a pause that did not
    // happen.
    if (paused == paused_ || !pauseDevice_) return;
    if (paused)
        pauseDevice_(device_);
    else
        resumeDevice_(device_);
    paused_ = paused;
}

unsigned OpenALOutput::source(int voice) const {
    // Covers voices the device could not supply: with 20 sources, voice 20 yields 0, and play and
    // stop ignore it.
    if (voice < 0 || static_cast<std::size_t>(voice) >= sources_.size()) return 0;
    return sources_[static_cast<std::size_t>(voice)];
}

}  // namespace audio
