/*
 * Plays a decoded sound on several voices of OpenALOutput and reads the result back with OpenAL's
 * own getters, so the check does not rest on the output's own word. Stopping a voice and muting
 * follow, the latter seen as the listener's gain.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <variant>

#include "platform/audio/OpenALOutput.h"
#include "platform/foundation/Bundle.h"

namespace {

// On OpenAL's silent null device the sources can be read back: what the player asks for
// is what OpenAL plays.
TEST(OpenALOutput, PlaysRelativeToTheListenerWithGainPitchAndPanAsPosition) {
    auto output = audio::OpenALOutput::open();
    ASSERT_TRUE(output);
    auto decoded = audio::SoundFile::decode(*fnd::Bundle::main().pathForResource("ready.caf"));
    ASSERT_TRUE(std::holds_alternative<audio::SoundFile>(decoded));
    auto sound = output->addSound(std::get<audio::SoundFile>(decoded));
    ASSERT_NE(sound, 0u);

    struct Case {
        int voice;
        float gain, pitch, pan;
        bool loop;
    };
    // Voices 0 and 31 are the ends of the range; source(32) below gives 0. The pans cover the
    // centre, the far left and a point between.
    const Case cases[] = {{0, 0.15f, 1.0f, 0.0f, false}, {31, 0.5f, 2.0f, -1.0f, true}, {7, 0.02f, 0.5f, 0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        output->play(c.voice, sound, c.gain, c.pitch, c.pan, c.loop);
        ALuint s = output->source(c.voice);
        ASSERT_NE(s, 0u);
        ALint state = 0, relative = 0, looping = 0, buffer = 0;
        ALfloat gain = 0, pitch = 0, x = 0, y = 0, z = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        alGetSourcei(s, AL_SOURCE_RELATIVE, &relative);
        alGetSourcei(s, AL_LOOPING, &looping);
        alGetSourcei(s, AL_BUFFER, &buffer);
        alGetSourcef(s, AL_GAIN, &gain);
        alGetSourcef(s, AL_PITCH, &pitch);
        alGetSource3f(s, AL_POSITION, &x, &y, &z);
        EXPECT_EQ(state, AL_PLAYING);
        EXPECT_EQ(relative, AL_TRUE);
        EXPECT_EQ(looping, c.loop ? AL_TRUE : AL_FALSE);
        EXPECT_EQ(static_cast<ALuint>(buffer), sound);
        EXPECT_FLOAT_EQ(gain, c.gain);
        EXPECT_FLOAT_EQ(pitch, c.pitch);
        EXPECT_FLOAT_EQ(x, c.pan);
        EXPECT_FLOAT_EQ(y, 0.0f);
        // Pan 0.6 puts x at 0.6 and y at 0, so z has to be 0.8 in size: 0.36 + 0.64 = 1.
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 1e-6f);  // distance does not change loudness
    }
    EXPECT_EQ(output->source(32), 0u);
    output->stop(31);
    ALint state = 0;
    alGetSourcei(output->source(31), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);

    output->setMuted(true);
    // Starts at a value no gain can have, so a read that fails cannot pass for muted.
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    output->setMuted(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 1.0f);
    // OpenAL keeps an error until it is read, so this also catches one left by an earlier call.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

}  // namespace
