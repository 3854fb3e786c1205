#pragma once
// Test cases that need a process of their own: one that mounts a small volume in a private mount
// namespace, drops to an unprivileged user, or is killed. The child writes what went wrong to a
// pipe and answers its status.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace gftest {

inline constexpr int kSkip = 77;  // a child's status: the machine cannot set the case up

struct ChildResult {
    int status = -1;    // exit status, or -1 when killed
    std::string lines;  // what the child wrote to its pipe: failures and reports
};

// Runs `body` in a child process; it writes what went wrong to the pipe and answers its status.
inline ChildResult inChild(const std::function<int(int pipeFd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    ChildResult r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.lines.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline void say(int fd, const std::string& text) {
    const std::string line = text + "\n";
    if (write(fd, line.data(), line.size()) < 0) _exit(3);
}

// A tmpfs of `size` at `where`, seen only by this process and its children.
inline bool mountSmallVolume(const std::filesystem::path& where, const char* size) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    std::filesystem::create_directories(where);
    const std::string options = std::string("size=") + size;
    return mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Drops to the unprivileged user "nobody" when running as root.
inline bool becomeUnprivileged() {
    if (geteuid() != 0) return true;
    return setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace gftest
