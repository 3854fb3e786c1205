#pragma once
// What the server tests share: the executables under test, a database of its own for each test
// (a SQLite file in a fresh folder, or a fresh PostgreSQL database beside the one
// with_postgres.sh started), server processes started and killed by the test, a JSON client,
// and recorded games of the bot.
#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gfs::test {

enum class Db { Sqlite, Postgres };
std::string dbName(Db db);

struct Executables {
    std::filesystem::path server;
    std::filesystem::path game;
};
const Executables& executables();
void setExecutables(Executables e);

// A folder of its own under the test's scratch folder.
std::filesystem::path freshFolder(const std::string& stem);
// The --db value of a fresh, empty database ("" for SQLite, whose file is in the data folder).
std::string freshDatabase(Db db);

// PostgreSQL's own folder and tools, to restart it under load.
void restartPostgres();

class ServerProcess {
  public:
    // Starts glassfall-server on 127.0.0.1 at a port of its choosing and waits (at most 20 s)
    // until /v1/health answers 200. `api` false runs workers only.
    ServerProcess(const std::filesystem::path& dataDir, const std::string& db,
                  std::vector<std::string> extra = {}, bool api = true);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void kill9();
    // SIGTERM, and the exit status (-1 when it had to be killed).
    int stop();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Answer {
    int status = 0;  // 0: no answer (connection refused, reset)
    nlohmann::json body;
};

class Client {
  public:
    explicit Client(int port);
    void setToken(std::string t) { token_ = std::move(t); }
    Answer get(const std::string& path);
    Answer post(const std::string& path, const nlohmann::json& body);
    Answer put(const std::string& path, const nlohmann::json& body);
    Answer postRaw(const std::string& path, const std::string& body,
                   const std::string& contentType = "application/json");

  private:
    Answer result(const httplib::Result& r);
    httplib::Headers headers() const;
    httplib::Client cli_;
    std::string token_;
};

// A game the bot played headless, as --record wrote it, and the score the game showed.
struct RecordedGame {
    uint64_t seed = 0;
    std::string log;
    int64_t score = 0;
};
const RecordedGame& botGame(uint64_t seed, double minutes);

// A player made through the API: its id and token.
struct TestPlayer {
    std::string id;
    std::string token;
};
TestPlayer registerPlayer(Client& c, const std::string& name);

nlohmann::json gameBody(const RecordedGame& g, const std::string& key, int64_t claim = -1,
                        int waitSeconds = 0);

// Polls until `done` holds or the time is up; answers whether it held.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within);

}  // namespace gfs::test
