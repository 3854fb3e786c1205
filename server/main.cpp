// glassfall-server: the global leaderboard's API and its verification workers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "server/api_routes.hpp"
#include "server/board_store.hpp"
#include "server/cors.hpp"
#include "server/server_options.hpp"
#include "server/verify_worker.hpp"

namespace {

// The game's executable: given, else beside this one (installed) or in the build's app/.
std::filesystem::path findGameExe(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (const auto& p :
         {self.parent_path() / "glassfall", self.parent_path() / ".." / "app" / "glassfall"})
        if (std::filesystem::exists(p, ec)) return p;
    return "glassfall";
}

// httplib listens with room for 5 connections waiting to be taken (a number compiled into the
// library); under load a few clients connecting at once overflow it, and each one left out waits
// a second for its SYN to go again. Once bound, the listening socket gets a longer queue: on
// Linux listen() on a listening socket only changes its queue.
void widenListenQueue(int port) {
    for (int fd = 3; fd < 1024; ++fd) {
        int accepting = 0;
        socklen_t len = sizeof accepting;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) != 0 || !accepting)
            continue;
        sockaddr_storage a{};
        socklen_t alen = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &alen) != 0) continue;
        int bound = 0;
        if (a.ss_family == AF_INET) bound = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
        if (a.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
        if (bound == port) ::listen(fd, 512);
    }
}

}  // namespace

int main(int argc, char** argv) {
    gfs::ServerOptions o;
    if (auto status = gfs::parseServerOptions(argc, argv, o)) return *status;

    // SIGINT and SIGTERM end the server cleanly; they are waited for on a thread of their own,
    // so every other thread is started with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (!std::filesystem::is_directory(o.dataDir, ec)) {
        std::fprintf(stderr,
                     "glassfall-server: cannot make the data folder %s; check its parent.\n",
                     o.dataDir.c_str());
        return 1;
    }

    std::unique_ptr<gfs::BoardStore> store;
    try {
        store = std::make_unique<gfs::BoardStore>(o.db, o.dataDir,
                                                  size_t(o.httpThreads + o.workers + 1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glassfall-server: cannot open the board's database: %s\n", e.what());
        return 1;
    }

    gfs::Metrics metrics;
    gfs::InputLogLimits logLimits{size_t(o.maxLogBytes), int64_t(o.maxGameMinutes * 3600.0)};
    gfs::WorkerSettings ws;
    ws.gameExe = findGameExe(o.gameExe);
    ws.scratchDir = std::filesystem::absolute(o.dataDir) / "replays";
    ws.logLimits = logLimits;
    ws.replayLimits = {o.replayCpuSeconds, o.replayCpuSeconds * 3 + 10};
    ws.leaseMs = int64_t(o.leaseSeconds * 1000.0);

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < o.workers; ++i)
        workers.emplace_back([&] { gfs::runVerifyWorker(*store, ws, metrics, stop); });

    std::unique_ptr<httplib::Server> http;
    if (!o.listen.empty()) {
        if (o.tlsCert.empty())
            http = std::make_unique<httplib::Server>();
        else
            http = std::make_unique<httplib::SSLServer>(o.tlsCert.c_str(), o.tlsKey.c_str());
        if (!http->is_valid()) {
            std::fprintf(stderr,
                         "glassfall-server: cannot load the TLS certificate %s or key %s; check "
                         "both files.\n",
                         o.tlsCert.c_str(), o.tlsKey.c_str());
            stop = true;
            for (auto& t : workers) t.join();
            return 1;
        }
        const int threads = o.httpThreads;
        http->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
        // Small answers go out at once instead of waiting for the client's delayed ACK (40 ms).
        http->set_tcp_nodelay(true);
        // A client that keeps its connection is not made to open a new one every five requests
        // (httplib's default): a new connection costs more than the request it carries.
        http->set_keep_alive_max_count(100);
        http->set_read_timeout(10, 0);
        http->set_write_timeout(10, 0);
        gfs::installCors(*http, o.allowOrigins, metrics.refused);
        gfs::ApiSettings as;
        as.logLimits = logLimits;
        as.maxBodyBytes = size_t(o.maxLogBytes) + 65536;
        as.maxEventsPerMinute = o.maxEventsPerMinute;
        gfs::installRoutes(*http, *store, metrics, as);
    }

    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        stop = true;
        if (http) http->stop();
    });

    int status = 0;
    if (http) {
        std::string host;
        int port = 0;
        gfs::splitListen(o.listen, host, port);
        int bound = port == 0 ? http->bind_to_any_port(host.c_str())
                              : (http->bind_to_port(host.c_str(), port) ? port : -1);
        if (bound < 0) {
            std::fprintf(stderr, "glassfall-server: cannot listen on %s; is the port taken?\n",
                         o.listen.c_str());
            status = 1;
        } else {
            widenListenQueue(bound);
            if (!o.portFile.empty()) {
                const std::string tmp = o.portFile + ".tmp";
                std::ofstream(tmp) << bound << "\n";
                std::filesystem::rename(tmp, o.portFile, ec);
            }
            std::printf("glassfall-server: serving on %s:%d (%s)\n", host.c_str(), bound,
                        store->dialect() == gfs::Dialect::Postgres ? "PostgreSQL" : "SQLite");
            std::fflush(stdout);
            if (!http->listen_after_bind()) status = stop ? 0 : 1;
        }
    } else {
        std::printf("glassfall-server: %d workers verifying games\n", o.workers);
        std::fflush(stdout);
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& t : workers) t.join();
    // Wakes the signal thread if the server ended on its own.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    return status;
}
