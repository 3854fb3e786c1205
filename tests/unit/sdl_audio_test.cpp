// The mixer backend on SDL's file-writing audio driver: which source holds which channel.
#include "platform/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using gf::SourceKey;

class SdlAudioTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No sound card needed: SDL writes the mix to a file, one per test process, since ctest
        // runs the cases side by side.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mixFile().c_str(), 1);
    }
    static void TearDownTestSuite() { std::remove(mixFile().c_str()); }
    static const std::string& mixFile() {
        static const std::string file =
            std::string(GF_TEST_TMP) + "/audio-" + std::to_string(getpid()) + ".raw";
        return file;
    }
    void SetUp() override {
        audio = gf::sdl::SdlAudio::open();
        if (!audio) GTEST_SKIP() << "SDL's disk audio driver is not available";
    }
    std::unique_ptr<gf::sdl::SdlAudio> audio;
    const SourceKey music{1}, effects{2};
};

TEST_F(SdlAudioTest, EveryCatalogueClipIsLoaded) {
    EXPECT_GE(audio->clipCount(), 7u);
}

TEST_F(SdlAudioTest, OneShotsNeverTakeOverASourcesClip) {
    audio->play(music, "Music", "music", true, 1, false);
    ASSERT_TRUE(audio->isPlaying(music));
    for (int i = 0; i < 40; ++i)  // more one-shots than there are channels
        audio->playOneShot(effects, "Effects", "bounce", 1, false);
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_FALSE(audio->isPlaying(effects));  // one-shots are not the source's own clip
}

TEST_F(SdlAudioTest, PlayReplacesStopEndsAndMutePlaysOn) {
    audio->play(music, "Music", "music", true, 1, false);
    audio->play(music, "Music", "gameover", false, 1, false);
    EXPECT_TRUE(audio->isPlaying(music));
    audio->setMuted(music, true);
    EXPECT_TRUE(audio->isPlaying(music));  // muted, it plays on silently
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
    audio->stop(SourceKey{99});  // a source that never played
}

TEST_F(SdlAudioTest, APauseCanKeepOneSourcePlaying) {
    const SourceKey video{~uint64_t(0)};
    audio->clipCount();  // every clip made
    audio->play(music, "Music", "music", true, 1, false);
    audio->pauseAll(true, video);
    audio->play(video, "video", "video", false, 1, false);
    EXPECT_TRUE(audio->isPaused(music));
    EXPECT_FALSE(audio->isPaused(video));
    audio->pauseAll(true, video);  // the window lost the focus under the video
    EXPECT_FALSE(audio->isPaused(video));
    audio->pauseAll(true);  // minimised: everything holds
    EXPECT_TRUE(audio->isPaused(video));
    audio->pauseAll(false);
    EXPECT_FALSE(audio->isPaused(music));
    EXPECT_FALSE(audio->isPaused(video));
}

// The clips are made on a thread of their own: a loop asked for early starts once its clip is
// made, unless it was stopped or replaced meanwhile.
TEST_F(SdlAudioTest, LoopAskedForEarlyStartsWhenMadeUnlessStopped) {
    audio->play(music, "Music", "music", true, 1, false);
    audio->play(effects, "Effects", "music", true, 1, true);
    audio->stop(effects);
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_FALSE(audio->isPlaying(effects));
    audio->clipCount();  // waits until every clip is made
    audio->update();
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_FALSE(audio->isPlaying(effects));
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
}

// The loudest the mix gets as SDL's disk driver records it: the mix's own peak, after about a
// third of a second of real time on the driver's thread.
int recordedPeak(const std::string& file) {
    SDL_Delay(400);
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return -1;
    int peak = 0;
    int16_t s[1024];
    for (size_t n; (n = std::fread(s, sizeof s[0], 1024, f)) > 0;)
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
    std::fclose(f);
    return peak;
}

// A pile of loud clips at once (the music, and the game-over phrase, the power-up and the star
// eight times each) is limited under -1 dBFS instead of clipping at full scale.
TEST_F(SdlAudioTest, ManyClipsAtOnceStayUnderTheCeiling) {
    audio->clipCount();
    audio->play(music, "Music", "music", true, 1, false);
    for (int i = 0; i < 8; ++i)
        for (const char* clip : {"gameover", "powerup", "star"})
            audio->playOneShot(effects, "Effects", clip, 1, false);
    const int peak = recordedPeak(mixFile());
    EXPECT_LE(peak, int(0.89f * 32767) + 2);
    EXPECT_GT(peak, int(0.6f * 32767)) << "the limiter holds the sum near its ceiling";
}

TEST_F(SdlAudioTest, EffectsAtZeroAreSilentAndTheMusicPlaysOn) {
    audio->clipCount();
    audio->setLevels(1, 0);
    for (const char* clip : {"gameover", "powerup", "star", "tick3", "throw"})
        audio->playOneShot(effects, "Effects", clip, 1, false);
    EXPECT_EQ(recordedPeak(mixFile()), 0);
    audio->play(music, "Music", "music", true, 1, false);
    EXPECT_GT(recordedPeak(mixFile()), 0);
}

TEST_F(SdlAudioTest, UnknownClipPlaysNothing) {
    audio->play(music, "Music", "no-such-clip", false, 1, false);
    EXPECT_FALSE(audio->isPlaying(music));
}

}  // namespace
