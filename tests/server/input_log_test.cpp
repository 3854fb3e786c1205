// What a game's log may hold: inputs at their frames, and a preamble of what the game started
// from; every step that would set the game's state refuses the whole log.
#include <gtest/gtest.h>

#include "server/input_log.hpp"

namespace gfs {
namespace {

// One row of the table below: a whole log, and either nullptr or a fragment that the reason must
// contain. Matching a fragment leaves the wording around it free to change without breaking the
// test.
struct LogCase {
    const char* what;
    const char* log;
    const char* refusal;  // a part of the reason; nullptr: accepted
};

// Rows are checked for a game of seed 7 under the default limits, so a row that means to test
// something else has to begin with a right seed line. Some rows only make sense beside their
// neighbours: screen is accepted after frames have run, while setting and seed are refused there.
// 108001 frames is one more than 30 minutes at 60 frames a second (30 * 60 * 60 = 108000), and the
// row with two waits checks that time adds up across lines.
const LogCase kCases[] = {
    {"a recording's shape",
     "seed 7\nsetting Point 12\nads ready\nnetwork on\nframes 3\ntouch down 540.0 600.0\ndrag 12.5 "
     "4\ntouch up\nkey tap escape\nexpect world.frame == 10\n",
     nullptr},
    {"a video's answer at its frame", "seed 7\nframes 30\nad-result finished\nframes 5\n", nullptr},
    {"a watched video's answer between frames",
     "seed 7\nads ready\nframes 30\nvideo finished\nframes 5\n", nullptr},
    {"a closed video's answer", "seed 7\nframes 30\nvideo skipped\n", nullptr},
    {"a video that could not play", "seed 7\nframes 30\nvideo failed\n", nullptr},
    {"a video ready again between frames",
     "seed 7\nads ready\nframes 30\nvideo none\nvideo finished\nframes 900\nvideo ready\n",
     nullptr},
    {"no video ready from the first frame", "seed 7\nads ready\nvideo none\nframes 5\n", nullptr},
    {"a video with no answer", "seed 7\nframes 30\nvideo\n", "video finished|skipped|failed"},
    {"a readiness of its own", "seed 7\nframes 30\nvideo maybe\n", "video ready|none"},
    {"a video with an answer of its own", "seed 7\nframes 3\nvideo rewarded\n",
     "video finished|skipped|failed"},
    {"comments and blank lines", "# made by hand\nseed 7\n\nframes 2 # two frames\n", nullptr},
    {"the window's keys", "seed 7\nkey down c\nkey up c\nkey tap f3\n", nullptr},
    {"set", "seed 7\nframes 1\nset Game_manager.score 999\n", "'set' sets the game's state"},
    {"place", "seed 7\nplace ball 0 0 0 5\n", "'place' sets the game's state"},
    {"contact", "seed 7\ncontact ball stick\n", "'contact' sets"},
    {"trigger", "seed 7\ntrigger wave_ball glass\n", "'trigger' sets"},
    {"call", "seed 7\ncall Game_manager.continugame\n", "'call' sets"},
    {"random", "seed 7\nrandom 3 3 4\n", "'random' sets"},
    {"press", "seed 7\npress Start_game\n", "'press' sets"},
    {"screenshot", "seed 7\nscreenshot /tmp/x.jpeg\n", "'screenshot' sets"},
    {"state", "seed 7\nstate\n", "'state' sets"},
    {"a setting after play began", "seed 7\nframes 10\nsetting HighScore 5000\n",
     "after the game began"},
    {"a seed after play began", "seed 7\nframes 10\nseed 8\n", "after the game began"},
    {"the screen a phone's page was fitted to", "seed 7\nscreen 1082 2402\nframes 3\n", nullptr},
    {"the phone turned after play began", "seed 7\nframes 10\nscreen 1920 1080\nframes 2\n",
     nullptr},
    {"a turn to a screen of no size", "seed 7\nframes 10\nscreen 1920 0\n", "screen W H"},
    {"a screen of no size", "seed 7\nscreen 0 1920\n", "screen W H"},
    {"no seed", "frames 10\n", "no seed line"},
    {"another seed", "seed 8\nframes 1\n", "not the game's seed"},
    {"two seeds", "seed 7\nseed 7\n", "a second seed"},
    {"a touch up with no touch down", "seed 7\ntouch up\n", "no touch down"},
    {"a drag with no touch", "seed 7\ndrag 10 3\n", "a drag with no touch down"},
    {"an unknown step", "seed 7\nteleport 1 2\n", "no step of a game's log"},
    {"a number with letters", "seed 7\nframes 10x\n", "frames N"},
    {"a huge touch", "seed 7\ntouch down 1e300 5\n", "touch down X Y"},
    {"a quoted text", "seed 7\nkey down \"escape\"\n", "quoted text"},
    {"a control character", "seed 7\nframes 1\x01\n", "control character"},
    {"SQL in a step", "seed 7\nframes 1'; DROP TABLE games; --\n", "frames N"},
    {"SQL in a setting key", "seed 7\nsetting x';DROP 1\n", "setting KEY VALUE"},
    {"over the game minutes", "seed 7\nframes 108001\n", "longer than the limit of 30 minutes"},
    {"waits adding up past the limit", "seed 7\nwait 1000\nwait 1000\n", "longer than the limit"},
};

// EXPECT rather than ASSERT lets the loop go on after a failing row, so one run reports all the
// rows that went wrong.
TEST(InputLog, AcceptsInputsAndRefusesEveryStepThatSetsState) {
    for (const LogCase& c : kCases) {
        // Made anew for each row, so a reason left by an earlier log can't satisfy the search in a
        // later one.
        std::string why;
        auto script = checkInputLog(c.log, 7, InputLogLimits{}, why);
        if (!c.refusal) {
            EXPECT_TRUE(script) << c.what << ": " << why;
        } else {
            EXPECT_FALSE(script) << c.what;
            // A refusal alone proves little: a log turned away for some other mistake would pass
            // the line above. The fragment ties the refusal to the step that the row is about.
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.what << ": " << why;
        }
    }
}

// An accepted log comes back as a rewritten script. Here the key tap and the expect line go, and
// three lines are added after the touch.
TEST(InputLog, ReplayEndsByPrintingTheScoreAndDropsChecksAndWindowKeys) {
    std::string why;
    auto s = checkInputLog("seed 7\ntouch down 1 2\nkey tap c\nexpect Game_manager.score == 5\n", 7,
                           InputLogLimits{}, why);
    ASSERT_TRUE(s) << why;
    // Comparing the whole text pins the order too: the extra frames run before the score is
    // printed, and the touch that the log left down is lifted last.
    EXPECT_EQ(s->text,
              "seed 7\ntouch down 1 2\nframes 2\nstate scoreCount._scoreCount\ntouch up\n");
    // One more than the text's "frames 2" asks for, so steps other than frames count towards the
    // length.
    EXPECT_EQ(s->frames, 3);
}

TEST(InputLog, BytesAndFramesHaveLimits) {
    std::string why;
    // Bytes first, then frames; both small enough to reach with short logs.
    InputLogLimits small{64, 600};
    // 7 bytes of seed line and 100 of comment make 107, over 64. The padding holds no step, so it
    // is the raw size that is refused.
    EXPECT_FALSE(checkInputLog(std::string("seed 7\n") + std::string(100, '#'), 7, small, why));
    EXPECT_NE(why.find("over the limit of 64"), std::string::npos) << why;
    // Exactly 600 is still accepted: the limit is inclusive.
    EXPECT_TRUE(checkInputLog("seed 7\nframes 600\n", 7, small, why)) << why;
    // The touch is the one line added to the log accepted above, so an input step must use up time
    // as well.
    EXPECT_FALSE(checkInputLog("seed 7\nframes 600\ntouch down 1 1\n", 7, small, why));
}

}  // namespace
}  // namespace gfs
