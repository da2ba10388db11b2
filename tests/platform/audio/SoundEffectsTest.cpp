/*
 * Tests the sound player's rules: 32 voices at most, how long an effect holds its voice, caching,
 * the silent switch and files that cannot be loaded. The Player tests run once per kind of output
 * and judge by the player's own answers, by what SoundRecorder noted and by the captured log,
 * since these exist even without a device. The plain tests after them cover what needs one
 * particular setup, such as the exact values an output receives. Effects end only as test::runFor
 * moves time on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/OpenALOutput.h"
#include "platform/audio/SoundEffects.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnv.h"

namespace {

using audio::SoundEffects;
using audio::SoundRecorder;
using Outcome = SoundRecorder::Outcome;

// An output that remembers what it was told, standing in for a sound card.
class FakeOutput final : public audio::AudioOutput {
public:
    struct Call {
        int voice;
        SoundId sound;
        float gain, pitch, pan;
        bool loop;
    };
    // Kept apart from the output, which the player owns once it is made; the test holds the same
    // state and reads it from outside.
    struct State {
        std::vector<Call> plays;
        std::vector<int> stops;
        bool muted = false;
        SoundId next = 1;
    };
    explicit FakeOutput(std::shared_ptr<State> state) : state_(std::move(state)) {}
    SoundId addSound(const audio::SoundFile&) override { return state_->next++; }
    void play(int voice, SoundId sound, float gain, float pitch, float pan, bool loop) override {
        state_->plays.push_back({voice, sound, gain, pitch, pan, loop});
    }
    void stop(int voice) override { state_->stops.push_back(voice); }
    void setMuted(bool muted) override { state_->muted = muted; }

private:
    std::shared_ptr<State> state_;
};

// "klick.caf" lasts 30 ms, "ready.caf" 0.95 s.
constexpr double kReadyLength = 0.95;

// The player's promises hold alike on a sound card, on OpenAL's silent null device and
// with no device at all.
enum class Path { FakeDevice, OpenALNullDevice, NoDevice };

// Gives each run a readable suffix in the test's name in place of a bare index.
std::string pathName(const ::testing::TestParamInfo<Path>& info) {
    switch (info.param) {
        case Path::FakeDevice: return "FakeDevice";
        case Path::OpenALNullDevice: return "OpenALNullDevice";
        case Path::NoDevice: return "NoDevice";
    }
    return "?";
}

class Player : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        // Stays null for NoDevice, which is how the player is told that there is no sound card.
        std::unique_ptr<audio::AudioOutput> output;
        switch (GetParam()) {
            case Path::FakeDevice: output = std::make_unique<FakeOutput>(state); break;
            case Path::OpenALNullDevice:
                output = audio::OpenALOutput::open();
                // A failed assertion here leaves SetUp before the player is made. GoogleTest then
                // skips the test body but still runs TearDown, where resetting the empty pointers
                // does no harm.
                ASSERT_TRUE(output) << "OpenAL's null device (ALSOFT_DRIVERS=null) did not open";
                break;
            case Path::NoDevice: break;
        }
        player = std::make_unique<SoundEffects>(std::move(output));
        recorder = std::make_unique<SoundRecorder>(*player);
    }
    void TearDown() override {
        // The recorder refers to the player, so it has to go first.
        recorder.reset();
        player.reset();
    }

    std::optional<audio::EffectHandle> play(const char* name, float volume = 0.5f) {
        return player->playEffect(name, volume, 1.0f, 0.0f, false);
    }

    std::shared_ptr<FakeOutput::State> state = std::make_shared<FakeOutput::State>();
    // Declared before the player, so it is already capturing when the player is made and still is
    // when the player goes.
    fnd::LogCapture log;
    std::unique_ptr<SoundEffects> player;
    std::unique_ptr<SoundRecorder> recorder;
};

INSTANTIATE_TEST_SUITE_P(AllPaths, Player,
                         ::testing::Values(Path::FakeDevice, Path::OpenALNullDevice, Path::NoDevice), pathName);

TEST_P(Player, ThirtyThirdOverlappingPlayIsDroppedAndAVoiceFreesWhenItsEffectEnds) {
    // No time passes between these plays, so all 32 overlap and every voice is taken.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(play("ready.caf")) << "play " << i;
    EXPECT_EQ(player->soundingEffectCount(), 32);
    EXPECT_FALSE(play("klick.caf"));
    // The refused play is recorded too, which makes 33 plays but only 32 heard.
    ASSERT_EQ(recorder->plays().size(), 33u);
    EXPECT_EQ(recorder->plays().back().outcome, Outcome::Dropped);
    EXPECT_EQ(recorder->heard().size(), 32u);

    // Still all sounding just before the end; free at the end of the effect's length.
    test::runFor(kReadyLength - 0.01);
    // At 0.94 s each voice is still held. The next step reaches 0.96 s, past the 0.95 s length,
    // and all 32 are free together.
    EXPECT_FALSE(play("klick.caf"));
    test::runFor(0.02);
    EXPECT_EQ(player->soundingEffectCount(), 0);
    EXPECT_TRUE(play("klick.caf"));
    EXPECT_TRUE(log.matching("OpenAL").empty());
}

TEST_P(Player, PitchStretchesHowLongAnEffectSounds) {
    auto slow = player->playEffect("ready.caf", 0.5f, 0.5f, 0.0f, false);
    auto fast = player->playEffect("ready.caf", 0.5f, 2.0f, 0.0f, false);
    // An effect sounds for its length divided by its pitch: 0.95 / 2 = 0.475 s for the fast one
    // and 0.95 / 0.5 = 1.9 s for the slow one. This stops at 0.485 s, between the two ends.
    test::runFor(kReadyLength / 2 + 0.01);
    EXPECT_FALSE(player->isSounding(*fast));
    EXPECT_TRUE(player->isSounding(*slow));
    // Brings the total to 0.485 + 1.425 = 1.91 s, just past the end of the slow one.
    test::runFor(kReadyLength * 1.5);
    EXPECT_FALSE(player->isSounding(*slow));
}

TEST_P(Player, LoopingEffectHoldsItsVoiceUntilStopped) {
    auto loop = player->playEffect("klick.caf", 0.1f, 1.0f, 0.0f, true);
    ASSERT_TRUE(loop);
    // More than 300 times the length of the click, so only the loop can still be holding the
    // voice.
    test::runFor(10.0);
    EXPECT_TRUE(player->isSounding(*loop));
    player->stopEffect(*loop);
    EXPECT_FALSE(player->isSounding(*loop));
    EXPECT_EQ(player->soundingEffectCount(), 0);
}

TEST_P(Player, UncachedPlayLoadsThenPlaysAndLaterPlaysUseTheCache) {
    EXPECT_FALSE(player->isPreloaded("glas.caf"));
    EXPECT_TRUE(play("glas.caf", 0.08f));
    EXPECT_TRUE(player->isPreloaded("glas.caf"));
    EXPECT_EQ(player->decodeCount(), 1u);
    EXPECT_TRUE(play("glas.caf", 0.08f));
    // The count is still 1, so the second play did not decode the file again.
    EXPECT_EQ(player->decodeCount(), 1u);
    ASSERT_EQ(recorder->heard().size(), 2u);
    EXPECT_EQ(recorder->heard()[0].fileName, "glas.caf");
    EXPECT_FLOAT_EQ(recorder->heard()[0].volume, 0.08f);
}

TEST_P(Player, PreloadTwiceDecodesOnce) {
    EXPECT_TRUE(player->preloadEffect("menyval.wav.caf"));
    EXPECT_TRUE(player->preloadEffect("menyval.wav.caf"));
    EXPECT_EQ(player->decodeCount(), 1u);
    // The recorder notes each request, also the one answered from the cache.
    EXPECT_EQ(recorder->preloads(), (std::vector<std::string>{"menyval.wav.caf", "menyval.wav.caf"}));
    EXPECT_TRUE(recorder->plays().empty());
}

TEST_P(Player, MissingFileIsLoggedOnceAndNothingPlays) {
    EXPECT_FALSE(player->preloadEffect("saknas.caf"));
    EXPECT_FALSE(play("saknas.caf"));
    EXPECT_FALSE(play("saknas.caf"));
    // One preload and two plays failed, yet the log has a single line: the failure is reported per
    // file, not per attempt.
    EXPECT_EQ(log.matching("saknas.caf").size(), 1u);
    EXPECT_EQ(player->soundingEffectCount(), 0);
    EXPECT_TRUE(recorder->heard().empty());
    // The failed preload is not counted as a play, while both failed plays are recorded with their
    // outcome.
    ASSERT_EQ(recorder->plays().size(), 2u);
    EXPECT_EQ(recorder->plays()[0].outcome, Outcome::NotLoaded);
    // The player goes on as before.
    EXPECT_TRUE(play("klick.caf"));
}

TEST_P(Player, SilentSwitchIsHeardOnlyWhenHonoured) {
    player->setSilentSwitchOn(true);
    play("plus.caf", 0.15f);  // not honoured yet: heard
    // The switch is already on, so honouring it takes effect for the very next play, without the
    // switch being moved again.
    player->setHonourSilentSwitch(true);
    auto silenced = play("plus.caf", 0.15f);
    player->setSilentSwitchOn(false);
    play("plus.caf", 0.15f);
    ASSERT_EQ(recorder->plays().size(), 3u);
    EXPECT_EQ(recorder->plays()[0].outcome, Outcome::Heard);
    EXPECT_EQ(recorder->plays()[1].outcome, Outcome::Silenced);
    EXPECT_EQ(recorder->plays()[2].outcome, Outcome::Heard);
    // A silenced effect still takes its voice, as on a phone, so the 32-voice rule does
    // not depend on the switch.
    ASSERT_TRUE(silenced);
    EXPECT_TRUE(player->isSounding(*silenced));
}

TEST_P(Player, RecordsEveryPlayWithItsValues) {
    player->playEffect("klar_ok.caf", 0.07f, 1.0f, 0.0f, false);
    player->playEffect("avbryt.caf", 0.1f, 1.5f, -0.25f, true);
    ASSERT_EQ(recorder->plays().size(), 2u);
    // The second play is the one checked, as its pitch, pan and loop all differ from the first;
    // values mixed up between plays would show.
    const auto& p = recorder->plays()[1];
    EXPECT_EQ(p.fileName, "avbryt.caf");
    EXPECT_FLOAT_EQ(p.volume, 0.1f);
    EXPECT_FLOAT_EQ(p.pitch, 1.5f);
    EXPECT_FLOAT_EQ(p.pan, -0.25f);
    EXPECT_TRUE(p.loop);
}

TEST(PlayerWithoutDevice, SaysSoOnceInTheLog) {
    fnd::LogCapture log;
    SoundEffects player(nullptr);
    player.preloadEffect("klick.caf");
    player.playEffect("klick.caf", 0.01f, 1.0f, 0.0f, false);
    EXPECT_FALSE(player.hasAudioDevice());
    // Making the player, preloading and playing share this one line; the missing device is not
    // reported again for each call.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no audio device"), std::string::npos);
}

TEST(PlayerOutput, ReceivesClampedValuesOnTheVoiceItPicks) {
    auto state = std::make_shared<FakeOutput::State>();
    SoundEffects player(std::make_unique<FakeOutput>(state));
    player.playEffect("klick.caf", 0.3f, 1.25f, 0.5f, false);
    player.playEffect("klick.caf", 7.0f, -1.0f, -3.0f, false);  // out of range: held in range
    // NaN compares false with every bound, so an ordinary clamp would pass it on. The player has
    // to turn it into fixed values instead: gain 0, pitch 1 and pan 0, as checked below.
    player.playEffect("klick.caf", std::nanf(""), std::nanf(""), std::nanf(""), false);
    ASSERT_EQ(state->plays.size(), 3u);
    EXPECT_EQ(state->plays[0].voice, 0);
    // The first effect still sounds, as no time has passed, so the second gets the next voice.
    EXPECT_EQ(state->plays[1].voice, 1);
    EXPECT_FLOAT_EQ(state->plays[0].gain, 0.3f);
    EXPECT_FLOAT_EQ(state->plays[0].pitch, 1.25f);
    EXPECT_FLOAT_EQ(state->plays[0].pan, 0.5f);
    EXPECT_FLOAT_EQ(state->plays[1].gain, 1.0f);
    // Only a pitch above zero is required here, so the player's lower limit can change without
    // breaking this test.
    EXPECT_GT(state->plays[1].pitch, 0.0f);
    EXPECT_FLOAT_EQ(state->plays[1].pan, -1.0f);
    EXPECT_FLOAT_EQ(state->plays[2].gain, 0.0f);
    EXPECT_FLOAT_EQ(state->plays[2].pitch, 1.0f);
    EXPECT_FLOAT_EQ(state->plays[2].pan, 0.0f);

    player.setHonourSilentSwitch(true);
    player.setSilentSwitchOn(true);
    // The output is muted once the switch is both honoured and on; turning the switch off is
    // enough to lift it.
    EXPECT_TRUE(state->muted);
    player.setSilentSwitchOn(false);
    EXPECT_FALSE(state->muted);
}

TEST(PlayerFiles, DamagedFileIsLoggedOnceAndStaysSilent) {
    auto folder = test::home() / "damaged";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "trasig.caf") << "caff but not really a sound file";
    // The main bundle is shared by the whole process, so its path is kept here and put back at the
    // end for later tests.
    auto previous = fnd::Bundle::main().resourcesPath();
    fnd::Bundle::main().setResourcesPath(test::home());
    fnd::LogCapture log;
    {
        SoundEffects player(nullptr);
        SoundRecorder recorder(player);
        EXPECT_FALSE(player.preloadEffect("trasig.caf"));
        EXPECT_FALSE(player.playEffect("trasig.caf", 0.5f, 1.0f, 0.0f, false));
        // The preload and the play both fail, but the file is named in the log once.
        EXPECT_EQ(log.matching("trasig.caf").size(), 1u);
        EXPECT_EQ(recorder.plays().at(0).outcome, Outcome::NotLoaded);
    }
    fnd::Bundle::main().setResourcesPath(previous);
}

TEST(PlayerShared, IsOneInstanceMadeOnFirstUse) {
    EXPECT_EQ(&SoundEffects::sharedInstance(), &SoundEffects::sharedInstance());
    // Made without a player, the recorder listens to the shared one, as the play below shows.
    SoundRecorder recorder;
    SoundEffects::sharedInstance().playEffect("back.wav.caf", 0.02f, 1.0f, 0.0f, false);
    ASSERT_EQ(recorder.heard().size(), 1u);
    EXPECT_EQ(recorder.heard()[0].fileName, "back.wav.caf");
}

}  // namespace
