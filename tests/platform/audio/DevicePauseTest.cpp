/*
 * Checks when the player lets its audio device rest and when it wakes it again. PausingOutput
 * writes the commands it gets into a list shared with the fixture, so the tests can compare their
 * order, while the player is asked directly whether the device is paused. Time moves only through
 * test::runFor, which lets the tests look 10 ms before and 10 ms after a limit. The last test goes
 * through the same cycle on a real OpenAL output.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/OpenALOutput.h"
#include "platform/audio/SoundEffects.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

using audio::SoundEffects;
using audio::SoundRecorder;

// A sound card that writes down, in order, what it is told: "play", "pause", "resume".
class PausingOutput final : public audio::AudioOutput {
public:
    // The player takes ownership of the output, so the list is shared: the test can still read it
    // once the output has been handed over.
    explicit PausingOutput(std::shared_ptr<std::vector<std::string>> said) : said_(std::move(said)) {}
    SoundId addSound(const audio::SoundFile&) override { return next_++; }
    void play(int, SoundId, float, float, float, bool) override { said_->push_back("play"); }
    void stop(int) override { said_->push_back("stop"); }
    void setMuted(bool) override {}
    void setPaused(bool paused) override {
        // Only a change of state is written down, so the expected lists show transitions and not
        // how often the player asked.
        if (paused == paused_) return;
        paused_ = paused;
        said_->push_back(paused ? "pause" : "resume");
    }
    bool isPaused() const override { return paused_; }

private:
    std::shared_ptr<std::vector<std::string>> said_;
    SoundId next_ = 1;
    bool paused_ = false;
};

// "klick.caf" lasts 30 ms, "ready.caf" 0.95 s.
constexpr double kKlick = 0.03, kReady = 0.95;
constexpr double kQuiet = SoundEffects::kQuietBeforePause;

class DevicePause : public ::testing::Test {
protected:
    void SetUp() override {
        player = std::make_unique<SoundEffects>(std::make_unique<PausingOutput>(said));
        recorder = std::make_unique<SoundRecorder>(*player);
        player->preloadEffect("klick.caf");
        player->preloadEffect("ready.caf");
    }
    void TearDown() override {
        // The recorder was built on a reference to the player, so it goes while the player still
        // exists.
        recorder.reset();
        player.reset();
    }
    void play(const char* name, bool loop = false) { handle = player->playEffect(name, 0.5f, 1.0f, 0.0f, loop); }

    std::shared_ptr<std::vector<std::string>> said = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<SoundEffects> player;
    std::unique_ptr<SoundRecorder> recorder;
    std::optional<audio::EffectHandle> handle;
};

using Said = std::vector<std::string>;

}  // namespace

TEST_F(DevicePause, TheDeviceRestsOnceNothingHasSoundedForTwoSeconds) {
    // Opened at launch with nothing to play.
    test::runFor(kQuiet - 0.01);
    EXPECT_FALSE(player->isDevicePaused());
    test::runFor(0.02);
    EXPECT_TRUE(player->isDevicePaused());
    EXPECT_EQ(*said, (Said{"pause"}));

    // Counted from the end of what sounds, not from its start.
    said->clear();
    play("ready.caf");
    // A count from the start of the effect would have run out 0.94 s before this point.
    test::runFor(kReady + kQuiet - 0.01);
    EXPECT_FALSE(player->isDevicePaused());
    test::runFor(0.02);
    EXPECT_TRUE(player->isDevicePaused());
    EXPECT_EQ(*said, (Said{"resume", "play", "pause"}));
}

TEST_F(DevicePause, APlayWakesTheDeviceBeforeItsVoiceStartsAndIsHeard) {
    test::runFor(kQuiet + 0.1);
    ASSERT_TRUE(player->isDevicePaused());
    said->clear();
    play("klick.caf");
    EXPECT_EQ(*said, (Said{"resume", "play"}));
    EXPECT_FALSE(player->isDevicePaused());
    ASSERT_EQ(recorder->plays().size(), 1u);
    EXPECT_EQ(recorder->plays()[0].outcome, SoundRecorder::Outcome::Heard);
}

TEST_F(DevicePause, EachNewEffectPutsTheRestOffTillTwoSecondsAfterTheLastOneEnds) {
    play("ready.caf");
    test::runFor(0.5);
    play("klick.caf");  // ends long before the first
    // "ready.caf" ends at 0.95 s and the click at 0.53 s. This run stops at 0.94 s plus kQuiet, so
    // a count from the click's end would already have paused the device 0.41 s earlier.
    test::runFor(kReady - 0.5 + kQuiet - 0.01);
    EXPECT_FALSE(player->isDevicePaused());
    test::runFor(0.02);
    EXPECT_TRUE(player->isDevicePaused());

    // A tap's click every second keeps it awake throughout.
    said->clear();
    for (int i = 0; i < 5; ++i) {
        play("klick.caf");
        test::runFor(1.0);
        EXPECT_FALSE(player->isDevicePaused()) << i;
    }
    // The last click began 1.0 s ago and lasted kKlick, so that second is taken off the wait; the
    // 0.01 goes just past the limit.
    test::runFor(kKlick + kQuiet - 1.0 + 0.01);
    EXPECT_TRUE(player->isDevicePaused());
    EXPECT_EQ(std::count(said->begin(), said->end(), "pause"), 1);
}

TEST_F(DevicePause, ALoopingEffectKeepsItAwakeUntilItIsStopped) {
    play("klick.caf", true);
    test::runFor(30);
    EXPECT_FALSE(player->isDevicePaused());
    player->stopEffect(*handle);
    // The quiet is counted from the stop, however long the loop has run.
    test::runFor(kQuiet - 0.01);
    EXPECT_FALSE(player->isDevicePaused());
    test::runFor(0.02);
    EXPECT_TRUE(player->isDevicePaused());
}

TEST_F(DevicePause, ItRestsAlsoWhileTheAppIsInTheBackground) {
    play("ready.caf");
    fnd::RunLoop::main().suspend();
    test::runFor(kReady + kQuiet + 0.01);
    EXPECT_TRUE(player->isDevicePaused());
    // The main run loop is shared by the whole process, so it must not stay suspended for the
    // tests that follow.
    fnd::RunLoop::main().resume();
}

// On OpenAL's null device: the device offers pausing, and a play right after the rest is
// playing on its source at once.
TEST(OpenALDevicePause, APausedDeviceResumesForThePlayThatWakesIt) {
    auto opened = audio::OpenALOutput::open();
    ASSERT_TRUE(opened) << "OpenAL's null device (ALSOFT_DRIVERS=null) did not open";
    // Moving the pointer into the player leaves the object where it is, so this reference holds as
    // long as the player lives.
    audio::OpenALOutput& output = *opened;
    ASSERT_TRUE(output.canPause());
    SoundEffects player(std::move(opened));
    player.preloadEffect("ready.caf");
    test::runFor(kQuiet + 0.01);
    ASSERT_TRUE(player.isDevicePaused());

    ASSERT_TRUE(player.playEffect("ready.caf", 0.5f, 1.0f, 0.0f, false));
    EXPECT_FALSE(player.isDevicePaused());
    ALint state = 0;
    // The first play of a new player lands on voice 0, so its source is the one to read.
    alGetSourcei(output.source(0), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    test::runFor(kReady + kQuiet + 0.01);
    EXPECT_TRUE(player.isDevicePaused());
}
