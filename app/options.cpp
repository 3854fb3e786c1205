/*
 * Turns the command line into an Options value and claims the data folder for the run. Each flag
 * is bound to a field, and the validators look at the raw text before CLI11 converts it, so a
 * refused value ends in a message and an exit status. The runtimes read the filled Options
 * afterwards; the headless one calls the lock function before it opens any settings in the folder.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/headless/scenario_numbers.hpp"
#include "platform/services/server_address.hpp"
#include "platform/storage/data_dir.hpp"

namespace glassfall {

// Reads digits, an 'x', then digits up to the very end, and writes w and h only on success.
// "1080x2340" gives 1080 and 2340; "1080x" fails because the second number is missing,
// "1080x2340px" because text is left over, and "0x5" on the range.
bool screenSize(const std::string& text, int& w, int& h) {
    const char* end = text.data() + text.size();
    int a = 0, b = 0;
    auto [p, ec] = std::from_chars(text.data(), end, a);
    // The end test has to come before *p is read: for "1080" the first number uses up the whole
    // text and there is no character left to compare.
    if (ec != std::errc{} || p == end || *p != 'x') return false;
    auto [q, ec2] = std::from_chars(p + 1, end, b);
    if (ec2 != std::errc{} || q != end || a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

bool leaderboardUrlOk(const std::string& url) {
    // The player's token goes with every post: in the clear only to this machine.
    return gf::serverAddressOk(url);
}

std::string helpFooter() {
    return "In the window:\n"
           "  mouse   press Play, click the field to throw the ball, drag sideways to move the\n"
           "          paddle and turn the ring (a touch screen works too)\n"
           "  Escape  pauses a game and resumes it; quits from the menus\n"
           "  F11     full screen on and off\n"
           "  F3      frame times, counts and the physics shapes\n"
           "  C       held, saves a screenshot every frame (screenshots/ in the data folder)\n"
           "\n"
           "Headless, with no window: '--headless --scenario FILE' checks a scenario, and\n"
           "'--headless --autoplay --minutes N' lets the bot play N minutes and sums it up.\n"
           "The scenario language of --scenario and --record, with its steps, paths and exit\n"
           "statuses, is described in docs/scenarios.md (installed as\n"
           "share/doc/glassfall/scenarios.md).\n"
           "\n"
           "Data folder (progress, leaderboard, events, screenshots): " +
           gf::defaultDataDir().string() + "\n(--data-dir DIR puts it elsewhere).";
}

// Flags that are not given leave the defaults of Options as they are. The caller tests whether a
// status is present, not its value, so the 0 of --help stops the program too.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Glassfall: keep the ball up, turn the ring, fill the glass."};
    app.footer(helpFooter());
    app.set_version_flag("--version", "glassfall " GF_VERSION, "Print the version and exit");
    app.add_flag("--headless", o.headless, "Run with no window and no sound");
    app.add_option("--data-dir", o.dataDir, "Folder for saved progress");
    app.add_flag("--debug-log", o.debugLog, "Print the game's debug log");
    // Both numbers are read whole and within range before CLI11 converts them, so an overflow,
    // nan or inf is refused instead of wrapping or running nothing.
    app.add_option("--seed", o.seed, "Seed of the random source")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // For CLI11 an empty string from a validator means the value is accepted; other
                // text is the reason it is refused.
                return gf::naturalNumber(s) ? "" : "a whole number from 0 to 18446744073709551615";
            },
            "UINT64"));
    app.add_option("--scenario", o.scenario, "Run a scenario file headless and check it");
    app.add_option("--record", o.record, "Write the player's input as a scenario file");
    app.add_flag("--force", o.force, "Let --record replace a file that is not a recording");
    // The empty group name keeps this option out of the help text while it still parses.
    app.add_option("--feed", o.feed, "Window: play the mouse events of a file (tests)")->group("");
    app.add_option("--ads", o.ads, "Local video service: ready or none")
        ->check(CLI::IsMember({"ready", "none"}));
    app.add_option("--video-ready-after", o.videoReadyAfter,
                   "Seconds after a video until the next one is ready (window)")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // Tests that a number came back, not what it is, so 0 is accepted: the next video
                // is then ready at once.
                return gf::realNumber(s, 0, 86400) ? "" : "a number of seconds from 0 to 86400";
            },
            "SECONDS"));
    app.add_flag("--offline", o.offline, "Behave as if there were no network");
    app.add_option("--renderer", o.renderer, "Renderer: software or opengl")
        ->check(CLI::IsMember({"software", "opengl"}));
    app.add_flag("--autoplay", o.autoplay, "Let the bot play");
    app.add_option("--minutes", o.minutes, "Simulated minutes of a headless autoplay run")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // The range lets 0 through, so the next test excludes it: 0 minutes would run no
                // frames. 0.5 and 1440 pass, 1441 does not.
                auto m = gf::realNumber(s, 0, kMaxMinutes);
                return m && *m > 0 ? ""
                                   : "a number above 0 and at most " +
                                         std::to_string(int(kMaxMinutes)) + " (a day)";
            },
            "MINUTES"));
    app.add_flag("--idle", o.idle,
                 "Headless autoplay: a player who only throws the ball, then leaves it alone");
    // The default 0 means no limit and cannot be typed, as the range starts at 1. The minutes
    // still apply: --games 50 alone stops after the default one simulated minute even if fewer
    // games have ended.
    app.add_option("--games", o.games,
                   "Headless autoplay: stop after this many finished games, or at --minutes")
        ->check(CLI::Range(1, 100000));
    app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 16384));
    app.add_flag("--fullscreen", o.fullscreen, "Start the window full screen (F11 switches)");
    app.add_option("--leaderboard-url", o.leaderboardUrl,
                   "The score server (glassfall-server) that keeps the global board, "
                   "https://HOST[:PORT], or http:// on this machine")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                return leaderboardUrlOk(s) ? "" : "https://HOST[:PORT], or http://127.0.0.1:PORT";
            },
            "URL"));
    // CLI11 keeps a reference to this string and fills it during parse, so it must live until
    // then; it is split into the two screen fields afterwards.
    std::string screen;
    app.add_option("--screen", screen, "Headless screen size, WIDTHxHEIGHT (default 1080x1920)")
        ->check(CLI::Validator(
            [](std::string& s) {
                // Throwaway numbers: the validator only needs the verdict, and the fields are set
                // after the parse.
                int w = 0, h = 0;
                return screenSize(s, w, h) ? std::string{}
                                           : "expected WIDTHxHEIGHT, whole pixels from 1 to 16384";
            },
            "WIDTHxHEIGHT"));
    try {
        app.parse(argc, argv);
        // The result can be ignored because the validator has already accepted the same text.
        // Without --screen the string is empty and the default 1080 by 1920 stays.
        if (!screen.empty()) screenSize(screen, o.screenWidth, o.screenHeight);
    } catch (const CLI::CallForHelp&) {
        // The help and version exceptions derive from ParseError in CLI11, so their handlers must
        // stay above that one; otherwise --help would print an error and return 2.
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "glassfall: %s. Run 'glassfall --help' to see the flags.\n", e.what());
        return 2;
    }
    return std::nullopt;
}

// The lock is placed in the caller's optional, which has to stay alive as long as the folder is in
// use. A headless run gives up on refused, and on memoryOnly works from a snapshot of the
// settings.
DataDirAccess lockDataDir(const std::string& dataDir, std::optional<gf::DataDirLock>& lock) {
    std::string why;
    const gf::DataDirLock::Result got = gf::DataDirLock::acquire(dataDir, lock, why);
    if (got == gf::DataDirLock::Result::held) return DataDirAccess::locked;
    // Returns without printing why, since the stores report the folder themselves when they fail
    // to open.
    if (got == gf::DataDirLock::Result::noFolder) return DataDirAccess::noFolder;
    std::fprintf(stderr, "glassfall: %s\n", why.c_str());
    // Only a folder taken by another copy stops the run; the results not handled above fall back
    // to playing from memory.
    return got == gf::DataDirLock::Result::taken ? DataDirAccess::refused
                                                 : DataDirAccess::memoryOnly;
}

}  // namespace glassfall
