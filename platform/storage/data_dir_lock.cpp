#include "platform/storage/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace gf {

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& dataDir,
                                         std::optional<DataDirLock>& out, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "glassfall.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Result::unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return Result::unavailable;
        why = "the game is already running with the data folder " + dataDir.string() +
              "; close the other copy, or start this one with --data-dir set to another folder.";
        return Result::taken;
    }
    out.emplace(DataDirLock(fd));
    return Result::held;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace gf
