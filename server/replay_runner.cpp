/*
 * Runs one script through the game's executable in a forked child and turns the way the child
 * ended into an outcome. The script goes in as a file, and the child's output and errors come back
 * as files, so the parent only has to poll for its end. Limits are set in the child before exec,
 * except wall-clock time, which the parent enforces. The exit is then judged in order: limits
 * first, then other signals, then exit codes, and only a clean exit has its output searched for a
 * score.
 */
#include "server/replay_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/input_log.hpp"
#include "server/tokens.hpp"

namespace gfs {
namespace {

// This caps what the child may write to a file and also sizes the buffer that reads its output, so
// a full output file still fits.
constexpr rlim_t kMaxOutputBytes = rlim_t(8) << 20;

// Answers at most `most` bytes; a file that cannot be opened gives an empty string.
std::string readSmall(const std::filesystem::path& p, size_t most) {
    std::ifstream in(p, std::ios::binary);
    std::string s(most, '\0');
    in.read(s.data(), std::streamsize(most));
    s.resize(size_t(in.gcount()));
    return s;
}

// Removes the replay's files however the run ends.
struct ScratchFiles {
    std::filesystem::path script, out, err;
    ~ScratchFiles() {
        std::error_code ec;
        for (auto* p : {&script, &out, &err}) std::filesystem::remove(*p, ec);
    }
};

}  // namespace

// The outcome starts as Crashed, so an early return need only fill in `detail`. scratchDir should
// be absolute, because the child opens the script by its path after changing into that folder.
ReplayOutcome runReplay(const std::filesystem::path& gameExe,
                        const std::filesystem::path& scratchDir, const std::string& script,
                        const ReplayLimits& limits) {
    ReplayOutcome r;
    std::error_code ec;
    std::filesystem::create_directories(scratchDir, ec);
    // A random stem keeps replays that share the folder off each other's files.
    const std::string stem = "replay-" + randomHex(8);
    ScratchFiles files{scratchDir / (stem + ".scn"), scratchDir / (stem + ".out"),
                       scratchDir / (stem + ".err")};
    {
        std::ofstream f(files.script, std::ios::binary);
        f << script;
        // Flushing here brings a write failure, such as a full disk, to light before a child is
        // started.
        if (!f.flush()) {
            r.detail = "cannot write the replay's script in " + scratchDir.string();
            return r;
        }
    }
    // Everything the child needs is made before the fork: after it only system calls run.
    const std::string exe = gameExe.string(), scn = files.script.string();
    const std::string outPath = files.out.string(), errPath = files.err.string();
    const std::string dir = scratchDir.string();
    const char* argv[] = {exe.c_str(), "--headless", "--scenario", scn.c_str(), nullptr};
    // RLIMIT_CPU counts whole seconds, so 2.3 becomes a soft limit of 3 and a hard limit of 4;
    // anything below 1 becomes 1.
    const rlim_t cpu = rlim_t(std::max(1.0, std::ceil(limits.cpuSeconds)));
    const auto began = std::chrono::steady_clock::now();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        r.detail = "cannot start the replay";
        return r;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no death signal would come;
        // a changed parent id shows it.
        if (getppid() != parent) _exit(127);
        // The soft limit sends SIGXCPU, and the hard one a second later sends SIGKILL to a child
        // that outlived the first.
        rlimit lim{cpu, cpu + 1};
        setrlimit(RLIMIT_CPU, &lim);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit out{kMaxOutputBytes, kMaxOutputBytes};
        setrlimit(RLIMIT_FSIZE, &out);
        int in = open("/dev/null", O_RDONLY);
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execv(argv[0], const_cast<char* const*>(argv));
        // _exit skips the exit handlers and stdio buffers copied from the parent. 127 is the code
        // the parent reads as a failed start.
        _exit(127);
    }
    int status = 0;
    rusage use{};
    bool killed = false;
    // The pause doubles from 0.5 ms up to 20 ms: a short replay is noticed quickly, and a long one
    // costs few wakeups.
    for (auto pause = std::chrono::microseconds(500);;) {
        pid_t done = wait4(pid, &status, WNOHANG, &use);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            r.detail = "lost the replay's process";
            return r;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!killed && wall > limits.wallSeconds) {
            // The loop goes on after the kill, so wait4 still reaps the child and fills in its CPU
            // use.
            kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    r.cpuSeconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    const std::string err = readSmall(files.err, 4096);
    const std::string firstErr = err.substr(0, err.find('\n'));
    // A SIGKILL the parent did not send counts as the CPU limit only if the child had used that
    // much; otherwise it is reported below as a crash.
    if (killed ||
        (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU ||
                                 (WTERMSIG(status) == SIGKILL && r.cpuSeconds >= double(cpu))))) {
        r.kind = ReplayOutcome::Kind::OverLimit;
        r.detail =
            killed ? "the replay ran past its time limit" : "the replay ran past its CPU limit";
        return r;
    }
    if (WIFSIGNALED(status)) {
        r.detail = "the replay ended on signal " + std::to_string(WTERMSIG(status));
        return r;
    }
    const int code = WEXITSTATUS(status);
    if (code == 127) {
        r.detail = "cannot run " + exe;
        return r;
    }
    if (code != 0) {
        r.kind = ReplayOutcome::Kind::Malformed;
        r.detail = firstErr.empty() ? "the game refused the log" : firstErr;
        return r;
    }
    // The last line that holds the score path is the one the script's last step printed.
    std::istringstream out(readSmall(files.out, size_t(kMaxOutputBytes)));
    std::string line, found;
    // Matches lines such as {"scoreCount._scoreCount":1200}, with the key first and no spaces.
    const std::string key = std::string("{\"") + kReplayScorePath + "\":";
    while (std::getline(out, line))
        if (line.rfind(key, 0) == 0) found = line;
    // Parsing without exceptions makes bad JSON, or no matching line at all, a discarded value. A
    // score printed as 1200.0 is refused too, as it is not an integer.
    auto j = nlohmann::json::parse(found, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j[kReplayScorePath].is_number_integer()) {
        r.kind = ReplayOutcome::Kind::Malformed;
        r.detail = "the replay printed no score";
        return r;
    }
    r.kind = ReplayOutcome::Kind::Reached;
    r.score = j[kReplayScorePath].get<int64_t>();
    return r;
}

}  // namespace gfs
