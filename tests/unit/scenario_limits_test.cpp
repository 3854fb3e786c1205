// Hostile scenario input: numbers out of range, values that do not fit their field, deep JSON,
// endless waits, files that are not scenarios, screenshots that cannot be written. Each ends
// with its one line and status 2 (malformed) or 1 (the step did not hold), never with an abort,
// a hang or a pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"
#include "platform/sdl/screenshots.hpp"

namespace {

namespace fs = std::filesystem;

// Carries the status and the text of both streams out of a run, so that they outlive its runtime.
// The tests push hostile text through `run` or a path through `runFile`, then judge the status, a
// fragment of `err` and often its line count.
struct Outcome {
    int status;
    std::string out, err;
};

// Builds a new runtime for each call, so no case starts from a world that another has changed. The
// screenshot tests set `shots`, or their steps could fail for want of a service instead of for the
// file name.
Outcome run(const std::string& text, gf::ScenarioHooks hooks = {}, bool shots = false) {
    gf::HeadlessRuntime rt;
    glassfall::installGame(rt.world(), {});
    if (shots)
        rt.world().provide<gf::ScreenshotService>(
            gf::sdl::makeOffscreenScreenshots(rt.world(), 54, 96));
    // The default hook refers to the local `rt`; since `hooks` is a copy, the caller's own never
    // ends up pointing at a dead runtime. A hook that the test has set is kept.
    if (!hooks.loadScene) hooks.loadScene = [&rt] { rt.world().loadSceneNow("main"); };
    std::ostringstream out, err;
    int status = gf::runScenarioText(rt, text, "case.scn", hooks, out, err);
    return {status, out.str(), err.str()};
}

// Installs no game and passes empty hooks, since the paths given to it are to be refused while
// they are read. A readable scenario would find no scene loader here.
Outcome runFile(const std::string& path) {
    gf::HeadlessRuntime rt;
    std::ostringstream out, err;
    int status = gf::runScenarioFile(rt, path, {}, out, err);
    return {status, out.str(), err.str()};
}

// Counts line ends, not lines: a message without its final newline gives 0, so a check for 1 also
// holds the runner to ending its line.
size_t lines(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

struct Case {
    const char* name;
    std::string text;
    int status;
    const char* errContains;
};

// The brackets balance, so depth is the only thing unusual about the value: `nested(2)` gives `set
// Game_manager.soundStatus [[]]`.
std::string nested(int depth) {
    return "set Game_manager.soundStatus " + std::string(size_t(depth), '[') +
           std::string(size_t(depth), ']') + "\n";
}

// The status tells which stage refused the input: a step's own rules (malformed) or the target it
// names (failed). Several values sit just past a limit: 5184001 is one more than 86400 seconds
// times 60 frames, and 4294967295 fits 32 bits unsigned but not signed. 1e300 is a valid double
// far above the largest float, about 3.4e38. Depth 30 is within the limit of 32, so it gets as far
// as the field's complaint about its type.
const Case kCases[] = {
    {"seed beyond 64 bits", "seed 99999999999999999999\n", gf::kScenarioMalformed,
     "expected seed N"},
    {"touch far off the screen", "frames 1\ntouch down 1e300 5\n", gf::kScenarioMalformed,
     "expected touch down X Y"},
    {"wait that underflows", "wait 1e-400\n", gf::kScenarioMalformed, "expected wait SECONDS"},
    {"wait of ages", "wait 1e300\n", gf::kScenarioMalformed, "from 0 to 86400"},
    {"wait past a day", "wait 86400.5\n", gf::kScenarioMalformed, "expected wait SECONDS"},
    {"frames past a day", "frames 5184001\n", gf::kScenarioMalformed, "expected frames N"},
    {"drag over too many frames", "frames 1\ntouch down 5 5\ndrag 5 99999999999\n",
     gf::kScenarioMalformed, "expected drag DX"},
    {"drag too long", "frames 1\ntouch down 5 5\ndrag 1e9\n", gf::kScenarioMalformed,
     "expected drag DX"},
    {"place beyond the world", "frames 1\nplace ball 1e39 0\n", gf::kScenarioMalformed,
     "expected place NAME"},
    {"press argument beyond 32 bits", "press Start_game 99999999999\n", gf::kScenarioMalformed,
     "expected press OPERATION"},
    {"count beyond range", "expect errors == 99999999999999999999\n", gf::kScenarioMalformed,
     "expected expect errors"},
    {"tolerance that overflows", "expect Game_manager.score ~= 0 1e400\n", gf::kScenarioMalformed,
     "a tolerance"},
    {"empty part of a path", "set Game_manager.soundStatus..0 \"x\"\n", gf::kScenarioFailed,
     "has no part ''"},
    {"index of 20 digits", "expect Game_manager.soundStatus.99999999999999999999 == 1\n",
     gf::kScenarioFailed, "has no part '99999999999999999999'"},
    {"setting beyond 32 bits", "set setting.Point 4294967295\n", gf::kScenarioFailed,
     "a setting takes a 32-bit whole number"},
    {"setting of 20 digits", "set setting.Point 99999999999999999999\n", gf::kScenarioFailed,
     "a setting takes a 32-bit whole number"},
    {"int field beyond 32 bits", "set Game_manager.ballNumber 4294967295\n", gf::kScenarioFailed,
     "takes a whole number from -2147483648 to 2147483647"},
    {"float field beyond a float", "set Ball_velocity.speed 1e300\n", gf::kScenarioFailed,
     "within a float's range"},
    {"vector part beyond a float", "set object.ball.position.x 1e300\n", gf::kScenarioFailed,
     "takes numbers"},
    {"json nested too deep", nested(5000), gf::kScenarioMalformed, "nested at most 32 deep"},
    {"json nested within the limit", nested(30), gf::kScenarioFailed, "takes a list of texts"},
    {"time scale the engine cannot honour", "set world.timeScale 1e8\nframes 1\n",
     gf::kScenarioFailed, "from 0 to 8"},
    {"no step at all", "", gf::kScenarioMalformed, "has no step"},
    {"only comments", "# nothing here\n\n", gf::kScenarioMalformed, "has no step"},
};

class HostileScenario : public ::testing::TestWithParam<Case> {};

TEST_P(HostileScenario, EndsWithItsLineAndStatus) {
    const Case& c = GetParam();
    Outcome o = run(c.text);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.errContains), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Limits, HostileScenario, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest accepts only letters, digits and underscores here, so `seed
                             // beyond 64 bits` becomes `seed_beyond_64_bits`. The results must
                             // stay unique: two names that differ only in punctuation would
                             // collide.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Three frames of 1/60 s at scale 8 make 3 * 8 / 60 = 0.4 s. At scale 1 they would make 0.05,
// outside the tolerance of 0.02, so a scale that is accepted but not applied fails here.
TEST(ScenarioLimits, TheLargestTimeScaleStillEndsEachFrameAndMovesTime) {
    Outcome o = run(
        "set world.timeScale 8\nframes 3\nexpect world.time ~= 0.4 0.02\nset world.timeScale 1\n");
    EXPECT_EQ(o.status, gf::kScenarioPassed) << o.err;
}

// The bytes ff and fe never occur in valid UTF-8. The last step compares the text with 1 so that
// it must fail, which sends the bytes through the error message as well as the `state` output.
TEST(ScenarioLimits, TextsThatAreNotUtf8PrintWithoutStoppingTheRun) {
    Outcome o =
        run("frames 1\nset object.point.TextLabel.text \"\xff\xfe\"\nstate "
            "object.point.TextLabel.text\nexpect object.point.TextLabel.text == 1\n");
    EXPECT_EQ(o.status, gf::kScenarioFailed) << o.err;
    // These three bytes are U+FFFD in UTF-8, the replacement character for input that cannot be
    // decoded.
    EXPECT_NE(o.out.find("\xEF\xBF\xBD"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("seen"), std::string::npos) << o.err;
}

// The scenario text is well formed; the exception comes from the scene hook. The runner has to
// catch it and report its `what()` text, under the same status as a malformed file.
TEST(ScenarioLimits, AnExceptionFromAStepIsOneLineAndStatusTwo) {
    gf::ScenarioHooks hooks;
    hooks.loadScene = [] { throw std::runtime_error("the scene fell over"); };
    Outcome o = run("frames 1\n", hooks);
    EXPECT_EQ(o.status, gf::kScenarioMalformed);
    EXPECT_NE(o.err.find("internal error (the scene fell over)"), std::string::npos) << o.err;
    EXPECT_EQ(lines(o.err), 1u) << o.err;
}

// A single step asks for 100 frames against a budget of 10. The text is well formed, so running
// out counts as a failed step and not as a malformed file.
TEST(ScenarioLimits, AFrameBudgetEndsALongRun) {
    gf::ScenarioHooks hooks;
    hooks.frameBudget = 10;
    Outcome o = run("frames 100\n", hooks);
    EXPECT_EQ(o.status, gf::kScenarioFailed);
    EXPECT_NE(o.err.find("budget of 10 frames"), std::string::npos) << o.err;
}

// Several of these would trap a plain read: /dev/zero never ends, and opening a pipe blocks until
// a writer comes. They must all give the same single line as a missing file does.
TEST(ScenarioFiles, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    const fs::path dir = fs::path(GF_TEST_TMP) / "scenario-files";
    // A pipe left by an earlier run would make mkfifo fail below, so the folder starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path big = dir / "big.scn", fifo = dir / "pipe.scn";
    {
        std::ofstream f(big);
        const std::string line = "frames 0\n";
        // The `<=` writes one line more than fits: with a limit of 100 bytes, 100 / 9 = 11 would
        // give 12 lines, 108 bytes. The line itself is a valid step, so size is the ground for
        // refusal.
        for (size_t n = 0; n <= gf::kScenarioMaxBytes / line.size(); ++n) f << line;
    }
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {dir.string(), std::string("/proc/self/mem"), std::string("/dev/zero"), big.string(),
          fifo.string(), (dir / "missing.scn").string()}) {
        SCOPED_TRACE(path);
        Outcome o = runFile(path);
        EXPECT_EQ(o.status, gf::kScenarioMalformed);
        EXPECT_NE(o.err.find("cannot be read"), std::string::npos) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
    }
}

// Each test gets a folder named after itself, so tests running side by side do not delete each
// other's files. It is emptied before the test and not after, which leaves the last run's files to
// look at.
class ScenarioScreenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(GF_TEST_TMP) / "scenario-shots" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        hooks_.dataDir = dir_ / "data";
    }
    fs::path dir_;
    gf::ScenarioHooks hooks_;
};

// Control bytes of a malformed line reach the terminal escaped, never raw.
TEST(ScenarioLines, ControlBytesOfAMalformedLineArePrintedEscaped) {
    // Lengths are given because a std::string built from a bare literal stops at the first zero
    // byte. In the first text, 9 bytes up to the newline, `fra`, the zero and `mes 2` with its
    // newline make 9 + 3 + 1 + 6 = 19.
    for (const std::string& text :
         {std::string("frames 1\nfra\0mes 2\n", 19), std::string("wait \x1b[2J\n"),
          std::string("press \"a\0b\n", 12)}) {
        SCOPED_TRACE(text);
        Outcome o = run(text);
        EXPECT_EQ(o.status, gf::kScenarioMalformed) << o.err;
        EXPECT_EQ(o.err.find('\0'), std::string::npos);
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
        EXPECT_TRUE(o.err.find("\\x00") != std::string::npos ||
                    o.err.find("\\x1B") != std::string::npos)
            << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
    }
}

TEST_F(ScenarioScreenshot, FailsWhenThePictureIsNotWritten) {
    Outcome o = run("frames 1\nscreenshot /dev/full\n", hooks_, true);
    EXPECT_EQ(o.status, gf::kScenarioFailed);
    EXPECT_NE(o.err.find("could not be written"), std::string::npos) << o.err;
}

// Each refusal is followed by a look at the disk, since a step that made the folder first and
// refused afterwards would return the same status.
TEST_F(ScenarioScreenshot, MakesFoldersOnlyInsideTheDataOrScenarioFolder) {
    const fs::path outside = dir_ / "outside" / "new" / "shot.jpeg";
    Outcome o = run("frames 1\nscreenshot " + outside.string() + "\n", hooks_, true);
    EXPECT_EQ(o.status, gf::kScenarioFailed);
    EXPECT_NE(o.err.find("does not exist"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "outside"));

    // As text this path starts with the data folder, and `operator/` keeps the `..` in place, so a
    // plain prefix comparison would accept it.
    const fs::path escape = dir_ / "data" / ".." / "escaped" / "shot.jpeg";
    o = run("frames 1\nscreenshot " + escape.string() + "\n", hooks_, true);
    EXPECT_EQ(o.status, gf::kScenarioFailed) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "escaped"));

    // The data folder's screenshots/ only, not the rest of the data folder.
    const fs::path inside = dir_ / "data" / "screenshots" / "deep" / "shot.jpeg";
    o = run("frames 1\nscreenshot " + inside.string() + "\n", hooks_, true);
    EXPECT_EQ(o.status, gf::kScenarioPassed) << o.err;
    EXPECT_TRUE(fs::is_regular_file(inside));
}

// Names that leave the scenario's folder and the data folder's screenshots/, and files there
// that are no picture of the game's: each fails its step with one line and changes nothing.
TEST_F(ScenarioScreenshot, NeverWritesOutsideItsFoldersNorOverAFileThatIsNoPicture) {
    const fs::path shots = dir_ / "data" / "screenshots";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(shots);
    fs::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "keep me\n";
    std::ofstream(shots / "notes.jpeg") << "not a picture\n";
    fs::create_symlink(outside, shots / "out");
    fs::create_symlink(outside / "precious.txt", shots / "link.jpeg");
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    };
    // With the links, the text of the path stays inside screenshots/ while the file or folder it
    // leads to does not. The relative name is taken from data/screenshots, so its two `..` lead to
    // the test's own `outside` folder.
    const Case cases[] = {
        {"dot-dot out of screenshots/", (shots / ".." / ".." / "outside" / "a.jpeg").string(),
         "only inside"},
        {"absolute elsewhere", (outside / "b.jpeg").string(), "only inside"},
        {"over a file elsewhere", (outside / "precious.txt").string(), "only inside"},
        {"through a link to a folder", (shots / "out" / "c.jpeg").string(), "only inside"},
        {"a new folder through a link", (shots / "out" / "new" / "d.jpeg").string(), "only inside"},
        {"over a link", (shots / "link.jpeg").string(), "not a picture"},
        {"over a file that is no picture", (shots / "notes.jpeg").string(), "not a picture"},
        {"relative, out of screenshots/", "../../outside/e.jpeg", "only inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = run("frames 1\nscreenshot " + c.file + "\n", hooks_, true);
        EXPECT_EQ(o.status, gf::kScenarioFailed) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(lines(o.err), 2u) << o.err;  // the step, and why
    }
    // Looked at once, after all the cases: had one got through, its picture or new folder would
    // stand beside precious.txt.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(outside)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"precious.txt"});
    std::ifstream precious(outside / "precious.txt");
    std::string text;
    std::getline(precious, text);
    EXPECT_EQ(text, "keep me");

    // A relative name lands in screenshots/ (there is no scenario folder here), and a picture
    // the game wrote there is replaced.
    for (int n = 0; n < 2; ++n) {
        // Each pass builds a new runtime, so the second meets the first's picture as a file
        // already on disk.
        Outcome o = run("frames 1\nscreenshot again.jpeg\n", hooks_, true);
        EXPECT_EQ(o.status, gf::kScenarioPassed) << o.err;
    }
    EXPECT_TRUE(fs::is_regular_file(shots / "again.jpeg"));
}

}  // namespace

namespace {

struct StepCounter final : gf::System {
    int steps = 0;
    void fixedStep(gf::World&, float) override { ++steps; }
};

// However large a time scale is asked for, a frame runs a bounded number of physics steps and
// the debt of game time never grows without end.
TEST(PhysicsSteps, AreBoundedPerFrameWhateverTheTimeScale) {
    gf::World world;
    auto& counter = world.addSystem(std::make_unique<StepCounter>());
    world.setTimeScale(1e8f);
    EXPECT_EQ(world.timeScale(), gf::kMaxTimeScale);
    // Ordered comparisons with NaN are false, so a clamp built on them alone can let it through.
    // Here it has to become 0, which is why the scale is set again before the loop.
    world.setTimeScale(std::nanf(""));
    EXPECT_EQ(world.timeScale(), 0.0f);
    world.setTimeScale(gf::kMaxTimeScale);
    for (int frame = 1; frame <= 600; ++frame) {
        const int before = counter.steps;
        world.step();
        EXPECT_LE(counter.steps - before, gf::kMaxPhysicsStepsPerFrame);
    }
    // Scale 8 is honoured in full: 8 steps a frame, give or take the rounding of one.
    EXPECT_NEAR(counter.steps, 600 * 8, 1);
}

}  // namespace
