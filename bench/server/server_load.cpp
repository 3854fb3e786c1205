// server_load: measures glassfall-server on 127.0.0.1, bounded in count and time.
//   server_load --server EXE --game EXE --work DIR [--db postgresql://...] [--scores N]
//               [--seconds S] [--clients C]
// Fills the board with N players' scores (straight into the database, once), starts a server
// with no workers, and reports p50, p99 and throughput of the top 10 and of a player's rank with
// the rows around it from C clients for S seconds, then of submissions into the queue; last, the
// CPU one verification takes per minute of game, replaying a bot game with the server's runner.
#include <signal.h>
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
        std::printf("  %-22s p50 %7.3f ms  p99 %7.3f ms  %8.0f /s  (%zu requests)\n", what, at(0.5),
                    at(0.99), double(ms.size()) / seconds, ms.size());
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
    db.commit();
    if (pg) db.execScript("ANALYZE");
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
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<int> failed{0};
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
        });
    for (auto& t : threads) t.join();
    threads.clear();
    std::printf("reads with %d clients for %.0f s (%d failed):\n", clients, seconds, failed.load());
    top.report("top 10", seconds);
    rank.report("rank and rows around", seconds);
    std::printf("  %-22s %8.0f /s\n", "all reads",
                double(top.ms.size() + rank.ms.size()) / seconds);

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
