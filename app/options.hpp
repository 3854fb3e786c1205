#pragma once
// The command line of `glassfall`.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/storage/data_dir_lock.hpp"

namespace glassfall {

// The longest headless run: a day of simulated time.
inline constexpr double kMaxMinutes = 1440;

struct Options {
    bool headless = false;
    std::string dataDir;  // empty: the per-user data folder
    bool debugLog = false;
    uint64_t seed = 1;
    std::string scenario;
    std::string record;
    bool force = false;         // --record may replace a file that is no recording
    std::string feed;           // window only: scripted mouse events (tests of the window's input)
    std::string ads = "ready";  // ready | none
    bool offline = false;
    double videoReadyAfter = 20;        // seconds from the end of a video until the next is ready
    std::string renderer = "software";  // software | opengl
    bool autoplay = false;
    double minutes = 1;
    bool idle = false;  // headless autoplay: the player only throws and answers the panels
    int games = 0;      // headless autoplay: stop after this many finished games (0: no limit)
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    std::string leaderboardUrl;  // the score server; empty keeps the board on this device
    int screenWidth = 1080;      // the headless screen
    int screenHeight = 1920;
};

// Parses the command line. Answers the exit status to stop with (0 for --help, 2 for a bad flag),
// or nothing to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// A score server's address: https://HOST[:PORT], or http:// to this machine only.
bool leaderboardUrlOk(const std::string& url);

// "1080x2340" as 1080 and 2340; false unless both are whole numbers from 1 to 16384.
bool screenSize(const std::string& text, int& w, int& h);

// Takes the data folder for this process. `refused` after one line when another copy of the game
// has it; `memoryOnly` after one line when no lock can be made there (another copy may have it
// open unseen): the run plays from memory and saves nothing.
// `noFolder`: the folder cannot even be made; the stores say so when they cannot open there.
enum class DataDirAccess { locked, memoryOnly, refused, noFolder };
DataDirAccess lockDataDir(const std::string& dataDir, std::optional<gf::DataDirLock>& lock);

int runHeadless(const Options& options);
int runWindow(const Options& options);

}  // namespace glassfall
