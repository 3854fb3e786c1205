#pragma once
// The command line of `glassfall-server`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gfs {

struct ServerOptions {
    std::string listen;   // HOST:PORT; empty runs workers only
    std::string dataDir;  // the SQLite file, the replays' scratch files
    std::string db;       // postgresql://...; empty: board.db in the data folder
    std::string tlsCert, tlsKey;
    std::string portFile;  // where the port listened on is written (for --listen HOST:0)
    std::string gameExe;   // the game's executable that replays logs
    int workers = 1;
    int httpThreads = 16;
    int64_t maxLogBytes = int64_t(1) << 20;
    double maxGameMinutes = 30;
    double replayCpuSeconds = 30;
    double leaseSeconds = 180;
    std::vector<std::string> allowOrigins;  // web pages that may use the API from a browser
    int64_t maxEventsPerMinute = 600;       // a player's analytics events
};

// Answers the exit status to stop with (0 for --help, 2 for a bad flag), or nothing to go on.
std::optional<int> parseServerOptions(int argc, char** argv, ServerOptions& out);

// "127.0.0.1:8080" as its host and port; false when it is not HOST:PORT.
bool splitListen(const std::string& listen, std::string& host, int& port);
// Plain HTTP is served only here: 127.0.0.0/8, ::1, localhost.
bool loopbackHost(const std::string& host);

}  // namespace gfs
