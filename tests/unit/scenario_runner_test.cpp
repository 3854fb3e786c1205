// The scenario runner's verdicts: well-formed files pass or fail by their expectations, and a
// malformed line or an unreadable file stops the run before anything is played.
#include <gtest/gtest.h>

#include <sstream>

#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"

namespace {

// Carries one run's status and output out of `run`. The two tables below compare the status and a
// fragment of `err`; the single tests after them check what a table does not, such as the frame
// count and the JSON line.
struct Outcome {
    int status;
    std::string out, err;
};

// Installs the game but provides no screenshot service, which the case `screenshot without a front
// end` depends on. Each call starts from a new world, so the cases do not build on one another.
Outcome run(const std::string& text) {
    gf::HeadlessRuntime rt;
    glassfall::installGame(rt.world(), {});
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    std::ostringstream out, err;
    int status = gf::runScenarioText(rt, text, "case.scn", hooks, out, err);
    return {status, out.str(), err.str()};
}

// `text` is a plain C string, so it ends at its first zero byte. `errContains` is empty for a run
// that should pass.
struct Case {
    const char* name;
    const char* text;
    int status;
    const char* errContains;  // the line number and what was expected or seen
};

const Case kCases[] = {
    {"passes", "frames 3\nexpect Game_manager.ballNumber == 1\n", gf::kScenarioPassed, ""},
    {"comments and blank lines", "# a comment\n\nframes 1 # trailing\n", gf::kScenarioPassed, ""},
    {"failed expectation names the line and the value",
     "frames 3\nexpect Game_manager.ballNumber == 2\n", gf::kScenarioFailed,
     "case.scn:2: expect Game_manager.ballNumber == 2\n  seen 1"},
    {"unknown step", "frames 1\njump 3\n", gf::kScenarioMalformed, "case.scn:2: malformed step"},
    {"bad number", "wait soon\n", gf::kScenarioMalformed,
     "case.scn:1: malformed step 'wait soon': expected wait SECONDS"},
    {"bad operator", "expect Game_manager.ballNumber = 1\n", gf::kScenarioMalformed,
     "expected expect PATH OP VALUE"},
    {"unclosed text", "expect log \"main\n", gf::kScenarioMalformed, "case.scn:1: malformed line"},
    {"malformed line stops before any frame", "frames 5\nkey hold escape\n", gf::kScenarioMalformed,
     "case.scn:2:"},
    {"press of a hidden control", "frames 3\npress restart_game\n", gf::kScenarioFailed,
     "no shown control is bound to 'restart_game'"},
    {"call of an unknown operation", "frames 3\ncall Game_manager.fly\n", gf::kScenarioFailed,
     "Game_manager has no operation 'fly'"},
    {"unknown path", "frames 3\nexpect Game_manager.nothing == 1\n", gf::kScenarioFailed,
     "Game_manager has no field 'nothing'"},
    {"set of a wrong type", "frames 3\nset Game_manager.ballNumber yes\n", gf::kScenarioFailed,
     "'ballNumber' takes a whole number"},
    {"screenshot without a front end", "frames 1\nscreenshot shot.jpeg\n", gf::kScenarioFailed,
     "no screenshot service"},
    {"contact with a missing object", "frames 1\ncontact ball nowhere\n", gf::kScenarioFailed,
     "no object named 'nowhere'"},
    {"queued draw outside the draw's range", "random 11\nframes 1\ncall Spown_manager.spown\n",
     gf::kScenarioFailed, "case.scn:3: call Spown_manager.spown\n  a value queued by 'random'"},
    {"random with no value", "random\n", gf::kScenarioMalformed, "random N [N ...]"},
};

class ScenarioVerdict : public ::testing::TestWithParam<Case> {};

// An empty `errContains` is found in any text, so a passing case is judged by its status alone.
TEST_P(ScenarioVerdict, StatusAndMessage) {
    const Case& c = GetParam();
    Outcome o = run(c.text);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.errContains), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Runner, ScenarioVerdict, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Spaces and punctuation are not allowed in a gtest parameter name:
                             // `set of a wrong type` becomes `set_of_a_wrong_type`. Names in the
                             // table must still differ after this, as gtest does not accept
                             // duplicates.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Every kind of `set` target either does what the step says, as a read back shows, or fails with
// one line: copies made only for reading, references to objects without the component, names
// that are not an enumeration's, lists of records written as something else.
const Case kSetTargets[] = {
    {"whole number", "frames 3\nset Game_manager.score 4\nexpect Game_manager.score == 4\n",
     gf::kScenarioPassed, ""},
    {"static",
     "frames 3\nset ball_instatiate_upper.freeBall_count -3\n"
     "expect ball_instatiate_upper.freeBall_count == -3\n",
     gf::kScenarioPassed, ""},
    {"setting", "frames 3\nset setting.Point 9\nexpect setting.Point == 9\n", gf::kScenarioPassed,
     ""},
    {"part of a position",
     "frames 3\nset object.stick.position.x 1.25\n"
     "expect object.stick.position.x ~= 1.25\n",
     gf::kScenarioPassed, ""},
    {"reference",
     "frames 3\nset Game_manager.PopUp pausepop\nexpect Game_manager.PopUp == \"pausepop\"\n",
     gf::kScenarioPassed, ""},
    {"copy made for reading", "frames 3\nset ball_instatiate_upper.Currentcolor {\"r\":0}\n",
     gf::kScenarioFailed, "'ball_instatiate_upper.Currentcolor' did not take {\"r\":0}: it reads"},
    {"controller's state", "frames 3\nset Game_manager.gameState \"GameOver\"\n",
     gf::kScenarioFailed, "it reads \"MainMenu\""},
    {"component reference to an object without it", "frames 3\nset scoreCount.socreText ball\n",
     gf::kScenarioFailed, "'scoreCount.socreText' did not take \"ball\": it reads null"},
    {"list of objects with a name of none", "frames 3\nset Game_manager.soundStatus [1]\n",
     gf::kScenarioFailed, "'soundStatus' takes a list of texts"},
    {"objects of a list", "frames 3\nset ball_instatiate_upper.clone_list [\"nowhere\"]\n",
     gf::kScenarioFailed, "the name of a live object"},
    {"length that a list does not take", "frames 3\nset clampTheBall.colorsetLength 99\n",
     gf::kScenarioFailed, "'clampTheBall.colorsetLength' did not take 99: it reads 4"},
    {"records written as names",
     "frames 3\nset UILayoutManual.SetObjects [\"ball_position_upper\"]\n", gf::kScenarioFailed,
     "'SetObjects' takes a list of objects, one for each entry"},
    {"record with a field of none", "frames 3\nset UILayoutManual.SetObjects [{\"Speed\":1}]\n",
     gf::kScenarioFailed, "an entry of 'SetObjects' has no field 'Speed'"},
    {"records",
     "frames 3\nset UILayoutManual.SetObjects [{\"ObjectToSet\":\"ball\",\"Option\":\"Scale\"}]\n"
     "expect UILayoutManual.SetObjects.0 == {\"ObjectToSet\":\"ball\",\"Option\":\"Scale\","
     "\"Mode\":\"Addition\",\"Axis\":\"X\",\"SetMultiplier\":1}\n",
     gf::kScenarioPassed, ""},
    {"enumeration by a name of none",
     "frames 3\nset UILayoutManual.SetObjects [{\"Axis\":\"W\"}]\n", gf::kScenarioFailed,
     "'Axis' takes one of X, Y, Z, XY, XZ, YZ, XYZ"},
    {"enumeration by the number of a name",
     "frames 3\nset UILayoutManual.SetObjects [{\"Mode\":1}]\n", gf::kScenarioFailed,
     "'Mode' takes one of Addition, Subtraction"},
    {"enumeration value without a name",
     "frames 3\nset UILayoutManual.SetObjects [{\"Axis\":9}]\nexpect "
     "UILayoutManual.SetObjects.0.Axis == 9\n",
     gf::kScenarioPassed, ""},
    {"body type by a name of none", "frames 3\nset object.ball.Rigidbody2D.bodyType \"Kinematc\"\n",
     gf::kScenarioFailed, "it reads \"Dynamic\""},
    {"world value other than the time scale", "frames 3\nset world.frame 1\n", gf::kScenarioFailed,
     "only world.timeScale can be set"},
};

// A suite of its own keeps the two tables apart in the test names; both can use the prefix
// `Runner` because the suite names differ.
class SetTargets : public ::testing::TestWithParam<Case> {};

// The passing cases read the value back with `expect`, so a step that was accepted without effect
// still fails. Fields left out of a record take defaults: giving only `ObjectToSet` and `Option`
// reads back with `Mode` Addition, `Axis` X and `SetMultiplier` 1. An enumeration value that has a
// name must be given by that name, so `Mode` 1 is refused, while `Axis` 9 has none and is taken
// and read back as the number.
TEST_P(SetTargets, DoWhatTheStepSaysOrFail) {
    const Case& c = GetParam();
    Outcome o = run(c.text);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.errContains), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Runner, SetTargets, ::testing::ValuesIn(kSetTargets),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Keeps its own runtime instead of calling `run`, which destroys the world before its frame count
// could be read.
TEST(ScenarioRunner, MalformedFileRunsNoFrame) {
    gf::HeadlessRuntime rt;
    glassfall::installGame(rt.world(), {});
    gf::ScenarioHooks hooks;
    hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    std::ostringstream out, err;
    // Ten valid frames stand before the bare `wait`. A runner that checked each line only on
    // reaching it would leave the count at 10; a count of 0 shows that the text is checked before
    // it is played.
    gf::runScenarioText(rt, "frames 10\nwait\n", "x.scn", hooks, out, err);
    EXPECT_EQ(rt.world().frame(), 0u);
}

// No game is installed, as the run ends before a scene is needed. An unreadable file shares its
// status with a malformed line, so the message is what tells them apart.
TEST(ScenarioRunner, UnreadableFile) {
    gf::HeadlessRuntime rt;
    std::ostringstream out, err;
    int status = gf::runScenarioFile(rt, "/nonexistent/none.scn", {}, out, err);
    EXPECT_EQ(status, gf::kScenarioMalformed);
    EXPECT_NE(err.str().find("cannot be read"), std::string::npos);
}

// The keys come out in character order, not in the order asked for: `B` sorts before `s`, so
// `Ball_velocity.speed` precedes `setting.HighScore`. The whole number prints as 4, while the
// speed keeps its decimal as 0.0.
TEST(ScenarioRunner, StateWritesOneJsonLine) {
    Outcome o = run("setting HighScore 4\nframes 3\nstate setting.HighScore Ball_velocity.speed\n");
    ASSERT_EQ(o.status, gf::kScenarioPassed) << o.err;
    EXPECT_NE(o.out.find("{\"Ball_velocity.speed\":0.0,\"setting.HighScore\":4}\n"),
              std::string::npos)
        << o.out;
}

// Reads the label and not the setting, so it shows that the game picked up the stored 31 and put
// it on screen instead of starting from a value of its own.
TEST(ScenarioRunner, SettingsBeforeTheSceneAreSeenByItsStart) {
    Outcome o = run("setting Point 31\nframes 3\nexpect object.point.TextLabel.text == \"31\"\n");
    EXPECT_EQ(o.status, gf::kScenarioPassed) << o.err;
}

}  // namespace
