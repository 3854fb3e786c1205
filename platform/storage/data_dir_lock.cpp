/*
 * Takes an exclusive flock on a file in the data folder and gives the descriptor to a DataDirLock,
 * whose destructor closes it and so drops the lock. acquire() fills `out` only when it answers
 * held.
 */
#include "platform/storage/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/storage/data_file.hpp"

namespace gf {

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& dataDir,
                                         std::optional<DataDirLock>& out, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "glassfall.lock";
    const auto unavailable = [&](const std::string& reason) {
        why = "the data folder " + dataDir.string() + " cannot be locked (" + reason +
              "), so another copy of the game may be using it: this run plays from memory and "
              "saves nothing. Start the game with --data-dir set to a folder you can write to.";
        return Result::unavailable;
    };
    if (ec || !std::filesystem::is_directory(dataDir, ec)) return Result::noFolder;
    // Never through a link, never a FIFO or a folder: only a plain file of the game's own.
    std::string reason;
    const int fd = openDataFile(file, true, false, reason);
    if (fd < 0) return unavailable(reason);
    // LOCK_NB answers at once; without it a second copy would hang here until the first one ended.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close(), which may change errno.
        const int err = errno;
        ::close(fd);
        // EWOULDBLOCK means that someone else holds the lock; any other error means that locking
        // itself failed.
        if (err != EWOULDBLOCK) return unavailable(std::strerror(err));
        why = "the game is already running with the data folder " + dataDir.string() +
              "; close the other copy, or start this one with --data-dir set to another folder.";
        return Result::taken;
    }
    out.emplace(DataDirLock(fd));
    return Result::held;
}

// Leaves -1 behind, so that the temporary moved into `out` does not close the descriptor, and drop
// the lock, when it dies.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace gf
