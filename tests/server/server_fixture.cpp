/*
 * Gives a test its own folder and database, runs the real server as a child process on them and
 * talks to it over HTTP. setExecutables must come first, since both the server's start and the
 * bot's recording take their paths from it. The pieces chain: a fresh folder and database go to
 * ServerProcess, its port to Client, and a recorded game through gameBody into a post. Setup that
 * fails throws, while a request without an answer comes back as status 0 for the test to judge.
 * Recorded games are kept for the life of the process and shared between tests.
 */
#include "tests/server/server_fixture.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <pqxx/pqxx>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace gfs::test {
namespace {

// A static inside the function is made at first use, so it doesn't depend on the order in which
// globals are initialised. Both paths are empty until setExecutables runs.
Executables& exes() {
    static Executables e;
    return e;
}

// An empty GF_TEST_DIR counts as unset; taken as a path it would put the folders in the working
// directory.
std::filesystem::path scratch() {
    const char* d = std::getenv("GF_TEST_DIR");
    return d && *d ? std::filesystem::path(d) : std::filesystem::temp_directory_path();
}

// getenv answers nullptr for an unset name, which a std::string can't be made from. Callers see
// unset and empty alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A file that can't be opened reads as empty text, with no error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string dbName(Db db) {
    return db == Db::Sqlite ? "Sqlite" : "Postgres";
}

const Executables& executables() {
    return exes();
}
void setExecutables(Executables e) {
    exes() = std::move(e);
}

// The process id keeps test programs running side by side apart, and the counter keeps calls
// within one apart, as in outbox-4242-0. Ids are used again in time, so leftovers under the same
// name are deleted first.
std::filesystem::path freshFolder(const std::string& stem) {
    static std::atomic<int> n{0};
    auto p = scratch() / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

std::string freshDatabase(Db db) {
    if (db == Db::Sqlite) return "";
    const std::string base = env("GF_TEST_PG_URL");
    if (base.empty())
        throw std::runtime_error(
            "no PostgreSQL: run the PostgreSQL tests through with_postgres.sh");
    static std::atomic<int> n{0};
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(n++);
    pqxx::connection c(base);
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, so this can't be an ordinary
    // pqxx::work.
    pqxx::nontransaction tx(c);
    tx.exec("CREATE DATABASE " + tx.quote_name(name));
    // Replaces what follows the last slash, so ".../base" becomes ".../t4242_0". The given URL
    // must therefore end in its database name.
    return base.substr(0, base.rfind('/') + 1) + name;
}

// Fast mode breaks open connections instead of waiting for clients to leave, and -w holds the
// call, for up to 60 s, until the database is up again.
void restartPostgres() {
    const std::string cmd = env("GF_TEST_PG_BIN") + "/pg_ctl -D " + env("GF_TEST_PG_DATA") +
                            " -m fast -w -t 60 restart >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("pg_ctl restart failed");
}

ServerProcess::ServerProcess(const std::filesystem::path& dataDir, const std::string& db,
                             std::vector<std::string> extra, bool api) {
    std::filesystem::create_directories(dataDir);
    // The time and the object's address keep port files apart, so a server restarted in the same
    // folder isn't looked for at its predecessor's port.
    const auto portFile = dataDir / ("port-" + std::to_string(::time(nullptr)) + "-" +
                                     std::to_string(reinterpret_cast<uintptr_t>(this) % 100000));
    std::vector<std::string> args{executables().server.string(), "--data-dir", dataDir.string(),
                                  "--game-exe", executables().game.string()};
    if (api) {
        args.insert(args.end(), {"--listen", "127.0.0.1:0", "--port-file", portFile.string()});
    }
    if (!db.empty()) args.insert(args.end(), {"--db", db});
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers reach into args, which must not change from here on. The list is finished
    // before the fork, so the child only has to make plain system calls.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto log = dataDir / "server.log";
    pid_ = fork();
    if (pid_ == 0) {
        // Appending keeps the output of earlier servers in the same folder. If the file can't be
        // opened, the child goes on with the test's own output.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    // Without the API there is nothing to ask, so the constructor returns at once and port_ stays
    // 0.
    if (!api) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(portFile)) {
            port_ = std::stoi(readAll(portFile));
            httplib::Client c("127.0.0.1", port_);
            c.set_connection_timeout(1);
            if (auto r = c.Get("/v1/health"); r && r->status == 200) return;
        }
        int st = 0;
        // WNOHANG answers 0 while the child still runs. Once it is reaped its id may go to another
        // process, so pid_ is cleared and no later signal is sent to it.
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("glassfall-server ended at start: " + readAll(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    kill9();
    throw std::runtime_error("glassfall-server did not answer /v1/health within 20 s: " +
                             readAll(log));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop();
}

// SIGKILL can't be caught, so the server has no chance to finish anything, as in a crash. The wait
// returns once the process is gone, and a new one can then be started on the same folder.
void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
}

// The status is -1 also when there is no process or when a signal ended it, so only a normal exit
// gives 0 or more.
int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int st = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill9();
    return -1;
}

Client::Client(int port) : cli_("127.0.0.1", port) {
    cli_.set_connection_timeout(2);
    cli_.set_tcp_nodelay(true);
    // An answer held back for longer than this, for instance by a large wait_seconds, comes out as
    // status 0.
    cli_.set_read_timeout(40);
    cli_.set_write_timeout(10);
}

httplib::Headers Client::headers() const {
    httplib::Headers h;
    if (!token_.empty()) h.emplace("Authorization", "Bearer " + token_);
    return h;
}

// Parsing with exceptions off turns a body that isn't JSON into a discarded value, so the test can
// still check the status.
Answer Client::result(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = nlohmann::json::parse(r->body, nullptr, false);
    return a;
}

Answer Client::get(const std::string& path) {
    return result(cli_.Get(path.c_str(), headers()));
}
Answer Client::post(const std::string& path, const nlohmann::json& body) {
    return postRaw(path, body.dump());
}
Answer Client::put(const std::string& path, const nlohmann::json& body) {
    return result(cli_.Put(path.c_str(), headers(), body.dump(), "application/json"));
}
// Sends the text as it is, which lets a test post broken JSON or another content type.
Answer Client::postRaw(const std::string& path, const std::string& body,
                       const std::string& contentType) {
    return result(cli_.Post(path.c_str(), headers(), body, contentType.c_str()));
}

// The lock is held while the bot plays, so two threads asking for the same game don't play it
// twice. References into a std::map stay valid as entries are added, so a caller may keep the one
// it gets.
const RecordedGame& botGame(uint64_t seed, double minutes) {
    static std::mutex m;
    static std::map<std::pair<uint64_t, double>, RecordedGame> cache;
    std::lock_guard lock(m);
    auto key = std::make_pair(seed, minutes);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const auto dir = freshFolder("bot");
    const auto file = dir / "game.scn";
    const std::string cmd = executables().game.string() +
                            " --headless --autoplay --games 1 --seed " + std::to_string(seed) +
                            " --minutes " + std::to_string(minutes) + " --record " + file.string() +
                            " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("the bot's game was not recorded");
    RecordedGame g;
    g.seed = seed;
    g.log = readAll(file);
    // The recording carries its score in a check, and stoll reads the digits after the mark up to
    // the first other character: "== 56" gives 56.
    const std::string mark = "expect scoreCount._scoreCount == ";
    const size_t at = g.log.find(mark);
    if (at == std::string::npos) throw std::runtime_error("the recording has no score");
    g.score = std::stoll(g.log.substr(at + mark.size()));
    return cache[key] = g;
}

TestPlayer registerPlayer(Client& c, const std::string& name) {
    Answer a = c.post("/v1/players", {{"name", name}});
    if (a.status != 201) throw std::runtime_error("register answered " + std::to_string(a.status));
    return {a.body["player_id"], a.body["token"]};
}

// A negative claim stands for the true score; zero or more is sent as given, so a test can claim a
// false one.
nlohmann::json gameBody(const RecordedGame& g, const std::string& key, int64_t claim,
                        int waitSeconds) {
    nlohmann::json j{{"score", claim < 0 ? g.score : claim},
                     {"seed", g.seed},
                     {"log", g.log},
                     {"idempotency_key", key}};
    if (waitSeconds > 0) j["wait_seconds"] = waitSeconds;
    return j;
}

// The condition is tried before the clock is read, so it runs at least once, even with no time
// allowed.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace gfs::test
