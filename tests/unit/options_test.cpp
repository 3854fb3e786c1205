// The command line: good flags fill the options, a bad one stops with status 2 and one line
// that names it and points to --help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/storage/data_dir.hpp"

namespace {

// Runs the command-line parser inside the test process and checks everything it leaves behind: the
// optional exit status, the filled options and the text on both output streams. An empty status
// means the program should go on and start, while a value means it should stop with that code. The
// parse helper turns a list of strings into argc and argv and gathers the results here, with fresh
// options for each call. Wrong input is covered by a table of cases, good flags and the
// informational ones by plain tests.
struct Parsed {
    std::optional<int> status;
    std::string out, err;
    glassfall::Options options;
};

Parsed parse(std::vector<std::string> args) {
    // The program's name takes the place of argv[0]. It must go in before the pointers are
    // gathered, because inserting moves the strings and would leave argv pointing at old storage.
    args.insert(args.begin(), "glassfall");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    // Only the parser's own output is caught. Both captures must be ended before the next call, as
    // GoogleTest allows just one at a time per stream.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    p.status = glassfall::parseOptions(int(argv.size()), argv.data(), p.options);
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

struct BadFlag {
    std::vector<std::string> args;
    const char* named;  // what the line must name
};

class BadFlags : public ::testing::TestWithParam<BadFlag> {};

}  // namespace

TEST_P(BadFlags, StopWithStatusTwoAndOneLineThatNamesIt) {
    Parsed p = parse(GetParam().args);
    // ASSERT stops the test here, since reading an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(p.status.has_value());
    EXPECT_EQ(*p.status, 2);
    EXPECT_NE(p.err.find(GetParam().named), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("glassfall --help"), std::string::npos) << p.err;
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
}

// Several values look like numbers at first sight. 18446744073709551617 is 2^64 + 1 and would wrap
// round to 1 in 64 bits; nan compares false with everything, so a plain "less than" check lets it
// through; 1e18 and 1e308 are finite but too large. The screen cases cover a missing half, a zero,
// trailing text, an excessive height and a leading space, which the C number readers skip. A flag
// that ends the line without its value is refused too.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFlags,
    ::testing::Values(
        BadFlag{{"--bogus"}, "--bogus"}, BadFlag{{"--seed", "abc"}, "--seed"},
        BadFlag{{"--ads", "maybe"}, "--ads"}, BadFlag{{"--renderer", "vulkan"}, "--renderer"},
        BadFlag{{"--minutes", "-3"}, "--minutes"}, BadFlag{{"--width", "10"}, "--width"},
        BadFlag{{"--data-dir"}, "--data-dir"}, BadFlag{{"--minutes", "1e18"}, "--minutes"},
        BadFlag{{"--minutes", "1e308"}, "--minutes"}, BadFlag{{"--minutes", "nan"}, "--minutes"},
        BadFlag{{"--minutes", "0"}, "--minutes"}, BadFlag{{"--games", "0"}, "--games"},
        BadFlag{{"--seed", "18446744073709551617"}, "--seed"}, BadFlag{{"--seed", "-1"}, "--seed"},
        BadFlag{{"--video-ready-after", "-1"}, "--video-ready-after"},
        BadFlag{{"--video-ready-after", "nan"}, "--video-ready-after"},
        BadFlag{{"--screen", "1080"}, "--screen"}, BadFlag{{"--screen", "0x1920"}, "--screen"},
        BadFlag{{"--screen", "1080x1920x"}, "--screen"},
        BadFlag{{"--screen", "1080x99999"}, "--screen"},
        BadFlag{{"--screen", " 1080x1920"}, "--screen"}));

TEST(Options, GoodFlagsFillTheOptionsAndHelpStopsWithZero) {
    Parsed p = parse({"--headless", "--seed", "42", "--ads", "none", "--offline", "--data-dir",
                      "/tmp/x", "--autoplay", "--idle", "--minutes", "2.5", "--games", "20",
                      "--video-ready-after", "0"});
    EXPECT_FALSE(p.status.has_value()) << p.err;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.seed, 42u);
    EXPECT_EQ(p.options.ads, "none");
    EXPECT_TRUE(p.options.offline);
    EXPECT_EQ(p.options.dataDir, "/tmp/x");
    EXPECT_TRUE(p.options.autoplay);
    EXPECT_TRUE(p.options.idle);
    EXPECT_DOUBLE_EQ(p.options.minutes, 2.5);
    EXPECT_EQ(p.options.games, 20);
    // Zero is a valid delay here, although the table above has it refused for --minutes and
    // --games.
    EXPECT_DOUBLE_EQ(p.options.videoReadyAfter, 0);
    // No --screen or --fullscreen was given, so these three are the defaults.
    EXPECT_EQ(p.options.screenWidth, 1080);
    EXPECT_EQ(p.options.screenHeight, 1920);
    EXPECT_FALSE(p.options.fullscreen);
    Parsed shaped = parse({"--headless", "--screen", "1536x2048", "--fullscreen"});
    EXPECT_FALSE(shaped.status.has_value()) << shaped.err;
    EXPECT_EQ(shaped.options.screenWidth, 1536);
    EXPECT_EQ(shaped.options.screenHeight, 2048);
    EXPECT_TRUE(shaped.options.fullscreen);
    Parsed help = parse({"--help"});
    ASSERT_TRUE(help.status.has_value());
    EXPECT_EQ(*help.status, 0);
    EXPECT_NE(help.out.find("docs/scenarios.md"), std::string::npos) << "help points to the docs";
}

// What a newcomer asks the executable first: its version, its keys and where it keeps progress.
TEST(Options, VersionAndHelpTellTheKeysAndTheDataFolder) {
    Parsed version = parse({"--version"});
    ASSERT_TRUE(version.status.has_value());
    EXPECT_EQ(*version.status, 0);
    // The literals are joined by the compiler, so GF_VERSION has to be a quoted string. Comparing
    // the whole output also rules out extra lines.
    EXPECT_EQ(version.out, "glassfall " GF_VERSION "\n");
    Parsed help = parse({"--help"});
    ASSERT_TRUE(help.status.has_value());
    // The spaces around C make the search match a key standing alone, not the letter inside some
    // word.
    for (const char* text : {"--version", "mouse", "Escape", "F11", "F3", "  C ", "Data folder",
                             "glassfall", "--headless --autoplay", "--headless --scenario"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << " missing from\n" << help.out;
    // The folder is worked out in the same process and environment as the help text, so the two
    // agree on any machine.
    EXPECT_NE(help.out.find(gf::defaultDataDir().string()), std::string::npos) << help.out;
}
