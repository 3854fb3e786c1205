// server_load: measures glassfall-server on 127.0.0.1, bounded in count and time.
//   server_load --server EXE --game EXE --work DIR [--db postgresql://...] [--scores N]
//               [--seconds S] [--clients C] [--reads-only]
// Fills the board with N players' scores (straight into the database, once), starts a server
// with no workers, and reports p50, p99 and throughput of the top 10 and of a player's rank with
// the rows around it from C clients for S seconds, then of submissions into the queue; last, the
// CPU one verification takes per minute of game, replaying a bot game with the server's runner.
// Beside the clients' figures it prints the server's own (the time inside the handler, from
// /v1/metrics) and the CPU the server, this load generator and the whole machine used, so that
// a tail can be told apart from waiting for a core.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "server/input_log.hpp"
#include "server/migrations.hpp"
#include "server/replay_runner.hpp"
#include "server/sql_connection.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Samples {
    std::mutex m;
    std::vector<double> ms;
    void add(const std::vector<double>& more) {
        std::lock_guard lock(m);
        ms.insert(ms.end(), more.begin(), more.end());
    }
    void report(const char* what, double seconds) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
        };
        std::printf(
            "  %-22s p50 %7.3f ms  p99 %7.3f ms  %8.0f /s  (%zu requests; p99.9 %.1f ms, most "
            "%.1f ms)\n",
            what, at(0.5), at(0.99), double(ms.size()) / seconds, ms.size(), at(0.999),
            ms.empty() ? 0.0 : ms.back());
    }
};

void seed(gfs::SqlConnection& db, int64_t n) {
    const bool pg = db.dialect() == gfs::Dialect::Postgres;
    const std::string N = std::to_string(n);
    // Our own statements, no outside text: a numbered series of bench players with spread scores.
    const std::string series =
        pg ? "generate_series(CAST(1 AS BIGINT), " + N + ") AS g(i)"
           : "(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
             "WHERE i < " +
                 N + ") SELECT i FROM s) AS g";
    const std::string cat = "'b' || i";
    db.begin();
    // The counts per 256 scores came with the schema's third version: the same load can be
    // measured on a server from before them.
    const bool buckets = gfs::latestMigration() >= 3;
    if (buckets) db.execScript("DELETE FROM score_buckets");
    db.execScript(
        "DELETE FROM score_counts; DELETE FROM scores; DELETE FROM games; DELETE FROM players");
    db.execScript("INSERT INTO players (id, token_hash, name, created_at) SELECT " + cat +
                  ", 'h' || i, 'Bench ' || i, 0 FROM " + series);
    // Scores 0 to 19999, spread like a board's: many low, few high.
    db.execScript(
        "INSERT INTO scores (board, player_id, score, neg_score, game_id, achieved_at) "
        "SELECT 'main', " +
        cat +
        ", v, -v, i, i FROM (SELECT i, (i * 7919) % 20000 * "
        "((i * 104729) % 20000) / 20000 AS v FROM " +
        series + ") AS w");
    db.execScript(
        "INSERT INTO score_counts (board, score, n) SELECT board, score, COUNT(*) FROM scores "
        "GROUP BY board, score");
    if (buckets)
        db.execScript(
            "INSERT INTO score_buckets (board, bucket, n) SELECT board, score / 256, SUM(n) FROM "
            "score_counts GROUP BY board, score / 256");
    db.commit();
    if (pg) db.execScript("ANALYZE");
}

// CPU seconds a process has used (user and system), from /proc.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Seconds the threads of a process have waited, ready to run, for a core (the scheduler's run
// delay, /proc/PID/task/*/schedstat): on a shared machine most of a tail is this.
double runDelaySeconds(pid_t pid) {
    double ns = 0;
    std::error_code ec;
    for (const auto& t :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(t.path() / "schedstat");
        double run = 0, wait = 0;
        if (in >> run >> wait) ns += wait;
    }
    return ns / 1e9;
}

// CPU seconds used by the children of a process (PostgreSQL's backends under its postmaster).
double childrenCpuSeconds(pid_t parent) {
    double sum = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            sum += processCpuSeconds(pid_t(std::stol(name)));
    }
    return sum;
}

// The postmaster of a PostgreSQL cluster: the first line of its postmaster.pid.
pid_t postmasterOf(const std::string& dataDir) {
    std::ifstream in(dataDir + "/postmaster.pid");
    long pid = 0;
    return in >> pid ? pid_t(pid) : 0;
}

double ownCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// The machine's busy and total CPU time so far (all cores, all users), in clock ticks.
std::pair<double, double> machineTicks() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    in >> cpu;
    double v[10] = {};
    for (double& x : v) in >> x;
    double total = 0;
    for (double x : v) total += x;
    return {total - v[3] - v[4], total};  // idle and iowait are not busy
}

pid_t startServer(const std::string& exe, const std::string& work, const std::string& db,
                  const std::string& portFile, int threads) {
    std::vector<std::string> args{exe,
                                  "--listen",
                                  "127.0.0.1:0",
                                  "--port-file",
                                  portFile,
                                  "--data-dir",
                                  work,
                                  "--workers",
                                  "0",
                                  "--http-threads",
                                  std::to_string(threads)};
    if (!db.empty()) args.insert(args.end(), {"--db", db});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, game, work, db;
    int64_t scores = 1000000;
    double seconds = 10;
    int clients = 16;
    CLI::App app{"server_load: measures glassfall-server on 127.0.0.1"};
    app.add_option("--server", server)->required();
    app.add_option("--game", game)->required();
    app.add_option("--work", work)->required();
    app.add_option("--db", db);
    app.add_option("--scores", scores)->check(CLI::Range(int64_t(1), int64_t(5000000)));
    app.add_option("--seconds", seconds)->check(CLI::Range(1.0, 120.0));
    app.add_option("--clients", clients)->check(CLI::Range(1, 64));
    std::string pgData;
    app.add_option("--pg-data", pgData, "PostgreSQL's folder, to count its backends' CPU");
    bool readsOnly = false;
    app.add_flag("--reads-only", readsOnly, "stop after the reads");
    CLI11_PARSE(app, argc, argv);
    std::filesystem::create_directories(work);
    work = std::filesystem::absolute(work).string();

    {
        auto conn = gfs::openSqlConnection(db, work);
        gfs::applyMigrations(*conn);
        const auto t0 = Clock::now();
        seed(*conn, scores);
        std::printf("%s: %lld scores stored in %.1f s\n", db.empty() ? "SQLite" : "PostgreSQL",
                    static_cast<long long>(scores),
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const std::string portFile = work + "/load.port";
    std::filesystem::remove(portFile);
    pid_t pid = startServer(server, work, db, portFile, clients);
    int port = 0;
    for (int i = 0; i < 200 && !port; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(portFile);
        in >> port;
    }
    if (!port) {
        std::fprintf(stderr, "server_load: the server did not start\n");
        kill(pid, SIGKILL);
        return 1;
    }

    // Reads: half top 10, half a random player's rank with two rows either side.
    Samples top, rank;
    std::vector<std::thread> threads;
    const double serverCpu0 = processCpuSeconds(pid), ownCpu0 = ownCpuSeconds();
    const double serverWait0 = runDelaySeconds(pid), ownWait0 = runDelaySeconds(getpid());
    const pid_t postmaster = pgData.empty() ? 0 : postmasterOf(pgData);
    const double dbCpu0 = postmaster ? childrenCpuSeconds(postmaster) : 0;
    const auto machine0 = machineTicks();
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<int> failed{0};
    std::atomic<double> clientWait{0};
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            std::mt19937_64 rng(uint64_t(c) + 1);
            std::vector<double> t, r;
            for (int i = 0; Clock::now() < until; ++i) {
                const auto s = Clock::now();
                std::string path = i % 2 ? "/v1/boards/main/top?n=10"
                                         : "/v1/boards/main/players/b" +
                                               std::to_string(1 + rng() % uint64_t(scores)) +
                                               "?around=2";
                auto res = cli.Get(path.c_str());
                if (!res || res->status != 200) ++failed;
                (i % 2 ? t : r)
                    .push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
            }
            top.add(t);
            rank.add(r);
            std::ifstream self("/proc/thread-self/schedstat");
            double run = 0, wait = 0;
            if (self >> run >> wait) clientWait.fetch_add(wait / 1e9);
        });
    for (auto& t : threads) t.join();
    threads.clear();
    std::printf("reads with %d clients for %.0f s (%d failed):\n", clients, seconds, failed.load());
    top.report("top 10", seconds);
    rank.report("rank and rows around", seconds);
    std::printf("  %-22s %8.0f /s\n", "all reads",
                double(top.ms.size() + rank.ms.size()) / seconds);
    const auto machine1 = machineTicks();
    const double reads = double(top.ms.size() + rank.ms.size());
    // Threads that ended (the clients') take their waits with them: the load generator's are
    // read before they end, below.
    std::printf(
        "  waiting for a core, per read: server %.3f ms, load generator %.3f ms\n",
        (runDelaySeconds(pid) - serverWait0) * 1000 / std::max(1.0, reads),
        (clientWait.load() + runDelaySeconds(getpid()) - ownWait0) * 1000 / std::max(1.0, reads));
    if (postmaster)
        std::printf("  CPU per read: server %.3f ms, PostgreSQL %.3f ms\n",
                    (processCpuSeconds(pid) - serverCpu0) * 1000 / std::max(1.0, reads),
                    (childrenCpuSeconds(postmaster) - dbCpu0) * 1000 / std::max(1.0, reads));
    else
        std::printf("  CPU per read: server %.3f ms\n",
                    (processCpuSeconds(pid) - serverCpu0) * 1000 / std::max(1.0, reads));
    std::printf(
        "  CPU: server %.2f cores, load generator %.2f cores, whole machine %.1f of %ld cores "
        "busy\n",
        (processCpuSeconds(pid) - serverCpu0) / seconds, (ownCpuSeconds() - ownCpu0) / seconds,
        (machine1.first - machine0.first) / (machine1.second - machine0.second) *
            double(sysconf(_SC_NPROCESSORS_ONLN)),
        sysconf(_SC_NPROCESSORS_ONLN));
    {
        // The same requests timed inside the server (the handler: database and JSON), its last
        // 4096 of each kind: what is left of the clients' figures is HTTP, the loopback and
        // waiting for a core.
        httplib::Client cli("127.0.0.1", port);
        auto res = cli.Get("/v1/metrics");
        if (res && res->status == 200) {
            auto lat = nlohmann::json::parse(res->body)["latency"];
            for (const char* route : {"top", "around"})
                std::printf("  in the server, %-8s p50 %7.3f ms  p99 %7.3f ms\n", route,
                            lat[route].value("p50_ms", 0.0), lat[route].value("p99_ms", 0.0));
        }
    }
    if (readsOnly) {
        kill(pid, SIGTERM);
        int st = 0;
        waitpid(pid, &st, 0);
        return failed.load() == 0 ? 0 : 1;
    }

    // Submissions into the queue (no workers run): short games under keys of their own.
    Samples submit;
    std::vector<std::string> tokens;
    {
        httplib::Client cli("127.0.0.1", port);
        for (int c = 0; c < clients; ++c) {
            auto r = cli.Post("/v1/players", R"({"name":"Load"})", "application/json");
            tokens.push_back(nlohmann::json::parse(r->body)["token"]);
        }
    }
    const double submitSeconds = std::max(1.0, seconds / 2);
    const auto until2 = Clock::now() + std::chrono::duration<double>(submitSeconds);
    failed = 0;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            httplib::Headers h{{"Authorization", "Bearer " + tokens[size_t(c)]}};
            std::vector<double> t;
            for (int i = 0; Clock::now() < until2; ++i) {
                nlohmann::json body{{"score", 0},
                                    {"seed", i},
                                    {"idempotency_key", "k" + std::to_string(i)},
                                    {"log", "seed " + std::to_string(i) + "\nframes 600\n"}};
                const auto s = Clock::now();
                auto res = cli.Post("/v1/games", h, body.dump(), "application/json");
                if (!res || res->status != 202) ++failed;
                t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
            }
            submit.add(t);
        });
    for (auto& t : threads) t.join();
    std::printf("submissions with %d clients for %.0f s (%d failed):\n", clients, submitSeconds,
                failed.load());
    submit.report("submit into the queue", submitSeconds);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);

    // Verification: a 5-minute bot game replayed three times by the server's own runner.
    const std::string rec = work + "/bot.scn";
    const std::string cmd =
        game + " --headless --autoplay --minutes 5 --seed 4 --record " + rec + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
    std::ifstream in(rec);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    auto script = gfs::checkInputLog(text.str(), 4, {}, why);
    if (!script) {
        std::fprintf(stderr, "server_load: %s\n", why.c_str());
        return 1;
    }
    double cpu = 0;
    const int runs = 3;
    for (int i = 0; i < runs; ++i) {
        auto r = gfs::runReplay(game, work + "/replays", script->text, {});
        if (r.kind != gfs::ReplayOutcome::Kind::Reached) {
            std::fprintf(stderr, "server_load: the replay failed: %s\n", r.detail.c_str());
            return 1;
        }
        cpu += r.cpuSeconds;
    }
    const double minutes = double(script->frames) / 3600.0;
    std::printf(
        "verification: %.2f game minutes replayed in %.3f s of CPU (process start included): "
        "%.3f CPU s per game minute, %.0fx real time per core\n",
        minutes, cpu / runs, cpu / runs / minutes, minutes * 60 / (cpu / runs));
    return 0;
}
