// A game in which a video was watched or closed, recorded as the window records it, replays
// headless to the same end. In the window the video runs for seconds of real time and answers
// between two frames; the recording writes that answer where it came (`video RESULT`), and the
// replay holds the video up until then.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/recording_lines.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"
#include "platform/sdl/input_recorder.hpp"
#include "platform/services/overlay_video.hpp"

namespace {

constexpr uint64_t kSeed = 5;

// What the recorded run and its replay both start with: a lost ball brings the continue offer,
// and its "Watch video" is pressed.
constexpr const char* kToTheOffer =
    "seed 5\nads ready\nframes 3\npress Start_game\nwait 0.3\ncontact ball floor\nwait 0.1\n"
    "press ShowAd\n";

enum class Ending { Watched, Closed, Broken };

struct VideoCase {
    const char* name;
    Ending ending;
    int endsAfterPasses;     // closed or broken after this many passes of the window's loop
    double secondsPerPass;   // real time between passes: the clip's 5 s are not 300 frames
    const char* answer;      // the step the recording must hold
    const char* stateAtEnd;  // an expectation the replay must meet too
};

const VideoCase kCases[] = {
    {"watched to the end", Ending::Watched, 0, 1.0 / 45, "video finished",
     "expect stick_movement.timescalezero == false"},
    {"closed after two seconds", Ending::Closed, 120, 1.0 / 60, "video skipped",
     "expect object.Gameover.position.x == 0"},
    {"could not play", Ending::Broken, 30, 1.0 / 60, "video failed",
     "expect object.Gameover.position.x == 0"},
};

// Plays the case as the window does: each pass runs the clip in real seconds, gives a video
// that ended its answer, then runs a frame and records it.
std::string record(const VideoCase& c) {
    gf::HeadlessRuntime rt(kSeed);
    glassfall::installGame(rt.world(), {});
    auto video = std::make_shared<gf::OverlayVideo>(rt.world().log(), gf::VideoSettings{});
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&] {
        rt.world().provide<gf::AdService>(video);
        rt.world().loadSceneNow("main");
    };
    std::ostringstream out, err;
    EXPECT_EQ(gf::runScenarioText(rt, kToTheOffer, "offer.scn", hooks, out, err),
              gf::kScenarioPassed)
        << err.str();
    EXPECT_TRUE(video->showing()) << c.name;

    std::ostringstream log;
    gf::sdl::InputRecorder recorder(log);
    video->watchAnswers([&](gf::ShowResult r) {
        // How the game stood while the video was up, checked by the replay at the same point.
        for (const std::string& e : glassfall::recordingChecks(rt.world())) recorder.between(e);
        recorder.between(std::string("video ") + gf::resultName(r));
    });
    for (int pass = 0; pass < 600; ++pass) {
        video->advance(c.secondsPerPass);
        if (pass == c.endsAfterPasses && c.ending == Ending::Closed) video->close();
        if (pass == c.endsAfterPasses && c.ending == Ending::Broken) video->fail();
        if (!video->showing()) video->deliver();
        rt.frame();
        recorder.frame(rt.world().input());
    }
    recorder.finish(glassfall::recordingChecks(rt.world()));
    return std::string(kToTheOffer) + log.str();
}

int replay(const std::string& text, std::string& err) {
    gf::HeadlessRuntime rt(kSeed);
    glassfall::installGame(rt.world(), {});
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    std::ostringstream out, e;
    int status = gf::runScenarioText(rt, text, "recorded.scn", hooks, out, e);
    err = e.str();
    return status;
}

std::string without(std::string text, const std::string& line) {
    for (size_t at; (at = text.find(line + "\n")) != std::string::npos;)
        text.erase(at, line.size() + 1);
    return text;
}

TEST(VideoReplay, ARecordedVideosAnswerReplaysOnItsFrame) {
    for (const VideoCase& c : kCases) {
        const std::string text = record(c);
        ASSERT_NE(text.find(std::string("\n") + c.answer + "\n"), std::string::npos)
            << c.name << ":\n"
            << text;
        std::string err;
        EXPECT_EQ(replay(text + c.stateAtEnd + "\n", err), gf::kScenarioPassed) << c.name << ":\n"
                                                                                << err << text;
        // Answered at once, as a scenario without the step answers, the game goes elsewhere.
        EXPECT_EQ(replay(without(text, c.answer), err), gf::kScenarioFailed) << c.name;
    }
}

// Whether a video is ready follows real time in the window too: after a video the next one is
// ready seconds later. A ball lost before then ends the game; one lost after brings the offer
// again. The recording writes each change of readiness where it came (`video ready|none`).
struct ReadyCase {
    const char* name;
    double readyAgainSeconds;
    int passesBeforeLoss;   // passes of the window's loop from the answer to the next loss
    const char* readiness;  // the last change of readiness the recording must hold
    const char* stateAtEnd;
};

const ReadyCase kReadyCases[] = {
    {"lost again before the next video is ready", 20, 60, "video none",
     "expect Game_manager.gameState == \"GameOver\""},
    {"lost again once the next video is ready", 3, 300, "video ready",
     "expect Game_manager.gameState == \"ContinueOffer\""},
};

// The first video is watched to the end as the window runs it; the ball is lost again after
// `passesBeforeLoss` passes of 1/60 s (a scripted contact, written where it came).
std::string recordTwoLosses(const ReadyCase& c) {
    gf::HeadlessRuntime rt(kSeed);
    glassfall::installGame(rt.world(), {});
    auto video = std::make_shared<gf::OverlayVideo>(
        rt.world().log(), gf::VideoSettings{.readyAgainSeconds = c.readyAgainSeconds});
    bool loaded = false;
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&] {
        if (std::exchange(loaded, true)) return;  // later snippets go on in the same game
        rt.world().provide<gf::AdService>(video);
        rt.world().loadSceneNow("main");
    };
    std::ostringstream out, err;
    EXPECT_EQ(gf::runScenarioText(rt, kToTheOffer, "offer.scn", hooks, out, err),
              gf::kScenarioPassed)
        << err.str();

    std::ostringstream log;
    gf::sdl::InputRecorder recorder(log);
    video->watchAnswers(
        [&](gf::ShowResult r) { recorder.between(std::string("video ") + gf::resultName(r)); });
    video->watchReadiness(
        [&](bool ready) { recorder.between(ready ? "video ready" : "video none"); });
    int sinceAnswer = -1;
    video->watchAnswers([&](gf::ShowResult) { sinceAnswer = 0; });
    for (int pass = 0; pass < 900; ++pass) {
        video->advance(1.0 / 60);
        if (!video->showing()) video->deliver();
        if (sinceAnswer >= 0 && sinceAnswer++ == c.passesBeforeLoss) {
            recorder.between("contact ball floor");
            EXPECT_EQ(gf::runScenarioText(rt, "contact ball floor\n", "loss.scn", hooks, out, err),
                      gf::kScenarioPassed)
                << err.str();
        }
        rt.frame();
        recorder.frame(rt.world().input());
        if (sinceAnswer > c.passesBeforeLoss + 30) break;
    }
    EXPECT_GT(sinceAnswer, c.passesBeforeLoss) << c.name << ": the video never answered";
    recorder.finish(glassfall::recordingChecks(rt.world()));
    return std::string(kToTheOffer) + log.str();
}

TEST(VideoReplay, ARecordedChangeOfReadinessReplaysOnItsFrame) {
    for (const ReadyCase& c : kReadyCases) {
        const std::string text = recordTwoLosses(c);
        ASSERT_NE(text.find(std::string("\n") + c.readiness + "\n"), std::string::npos)
            << c.name << ":\n"
            << text;
        std::string err;
        EXPECT_EQ(replay(text + c.stateAtEnd + "\n", err), gf::kScenarioPassed) << c.name << ":\n"
                                                                                << err << text;
        // Without that change of readiness, the second loss goes the other way.
        EXPECT_EQ(replay(without(text, c.readiness) + c.stateAtEnd + "\n", err),
                  gf::kScenarioFailed)
            << c.name;
    }
}

TEST(VideoReplay, AnAnswerWithNoVideoUpFailsTheReplay) {
    std::string err;
    EXPECT_EQ(replay("seed 5\nframes 3\nvideo finished\n", err), gf::kScenarioFailed);
    EXPECT_NE(err.find("no video is up to answer"), std::string::npos) << err;
}

}  // namespace
