/*
 * Fills ServerOptions from the command line and one environment variable, then checks what no
 * single option can show by itself. CLI11 enforces each option's own range during the parse; the
 * rules that join options, such as certificate with key or address with TLS, run afterwards on the
 * filled values. A result without a value means go on, and a value is the exit status the process
 * should end with.
 */
#include "server/server_options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "server/cors.hpp"

namespace gfs {

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:8080" gives "::1" and 8080. A
// missing host, as in ":8080", is refused. `host` may already be changed when the answer is false.
bool splitListen(const std::string& listen, std::string& host, int& port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const char* b = listen.data() + colon + 1;
    const char* e = listen.data() + listen.size();
    auto [p, ec] = std::from_chars(b, e, port);
    // The number must reach the end of the text, so "80a" fails, as does an empty port. Port 0
    // passes and lets the system choose a free one.
    return ec == std::errc{} && p == e && b != e && port >= 0 && port <= 65535;
}

bool loopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<int> parseServerOptions(int argc, char** argv, ServerOptions& o) {
    CLI::App app{
        "glassfall-server: the global leaderboard; every score is verified by replaying "
        "its game."};
    app.footer("The API is described in docs/server.md.");
    app.add_option("--listen", o.listen, "HOST:PORT to serve the API on (omit: workers only)");
    app.add_option("--data-dir", o.dataDir, "Folder of the SQLite board and the replays' files")
        ->required();
    app.add_option("--db", o.db,
                   "postgresql://... to keep the board in PostgreSQL (also GLASSFALL_DB_URL, "
                   "which keeps a password off the command line)");
    app.add_option("--tls-cert", o.tlsCert, "TLS certificate chain (PEM)");
    app.add_option("--tls-key", o.tlsKey, "TLS private key (PEM)");
    app.add_option("--port-file", o.portFile, "Write the port listened on to this file");
    app.add_option("--game-exe", o.gameExe, "The glassfall executable that replays games");
    // Zero is allowed, for a process that only serves the API.
    app.add_option("--workers", o.workers, "Verification workers in this process")
        ->check(CLI::Range(0, 64));
    app.add_option("--http-threads", o.httpThreads, "Threads answering requests")
        ->check(CLI::Range(1, 256));
    app.add_option("--max-log-bytes", o.maxLogBytes, "Largest game log accepted")
        ->check(CLI::Range(int64_t(1024), int64_t(64) << 20));
    app.add_option("--max-game-minutes", o.maxGameMinutes, "Longest game replayed, in game minutes")
        ->check(CLI::Range(0.1, 1440.0));
    app.add_option("--replay-cpu-seconds", o.replayCpuSeconds, "CPU seconds one replay may use")
        ->check(CLI::Range(1.0, 3600.0));
    app.add_option("--lease-seconds", o.leaseSeconds,
                   "How long a worker holds a game before another may take it")
        ->check(CLI::Range(1.0, 86400.0));
    app.add_option("--allow-origin", o.allowOrigins,
                   "A web page's origin (https://HOST[:PORT]) that may use the API from a browser; "
                   "give it once for each")
        ->check([](const std::string& s) {
            return originOk(s) ? "" : "an origin is https://HOST[:PORT] or http://HOST[:PORT]";
        });
    app.add_option("--max-events-per-minute", o.maxEventsPerMinute,
                   "Analytics events one player may send a minute")
        ->check(CLI::Range(int64_t(1), int64_t(1000000)));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 raises --help this way too; exit() prints the text and answers 0 for it, which is
        // why a status of 0 must differ from no value.
        return app.exit(e);
    }
    // Read only when --db was not given, so the command line wins over the environment.
    if (o.db.empty())
        if (const char* env = std::getenv("GLASSFALL_DB_URL")) o.db = env;
    // True when exactly one of the two is given; neither means plain HTTP.
    if (o.tlsCert.empty() != o.tlsKey.empty()) {
        std::fprintf(stderr, "glassfall-server: --tls-cert and --tls-key go together.\n");
        return 2;
    }
    if (!o.listen.empty()) {
        std::string host;
        int port = 0;
        // main splits the same text again without looking at the answer, so a bad address has to
        // be stopped here.
        if (!splitListen(o.listen, host, port)) {
            std::fprintf(stderr,
                         "glassfall-server: --listen takes HOST:PORT, like 127.0.0.1:8080.\n");
            return 2;
        }
        if (o.tlsCert.empty() && !loopbackHost(host)) {
            std::fprintf(stderr,
                         "glassfall-server: plain HTTP is served on loopback only; give "
                         "--tls-cert and --tls-key to listen on %s.\n",
                         host.c_str());
            return 2;
        }
    }
    // With no address and no workers, main would only sleep until a signal came.
    if (o.listen.empty() && o.workers == 0) {
        std::fprintf(stderr, "glassfall-server: nothing to run: give --listen or --workers.\n");
        return 2;
    }
    return std::nullopt;
}

}  // namespace gfs
