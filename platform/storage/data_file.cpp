/*
 * Opens the game's files so that only regular ones get through, words the reason when another kind
 * of entry is refused, and builds the SQLite URIs for reading a store. openDataFile() judges by
 * the descriptor it opened and asks unusableEntry() only for the wording.
 */
#include "platform/storage/data_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace gf {

namespace fs = std::filesystem;

std::optional<std::string> unusableEntry(const fs::path& file) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(file, ec);
    // An entry that cannot be examined also answers nothing, so the caller falls back on its own
    // reason.
    if (ec || own.type() == fs::file_type::not_found || own.type() == fs::file_type::regular)
        return std::nullopt;
    if (own.type() == fs::file_type::symlink) {
        const fs::path to = fs::read_symlink(file, ec);
        // Follows the link, unlike symlink_status() above, to tell a dangling link from one to a
        // folder.
        const fs::file_status target = fs::status(file, ec);
        if (target.type() == fs::file_type::not_found)
            return file.string() + " is a link to " + to.string() + ", which does not exist";
        if (target.type() == fs::file_type::directory)
            return file.string() + " is a link to a folder";
        return file.string() + " is a link to " + to.string() +
               ", and the game writes only its own files, never through a link";
    }
    if (own.type() == fs::file_type::directory) return file.string() + " is a folder";
    if (own.type() == fs::file_type::fifo) return file.string() + " is a FIFO, not a file";
    return file.string() + " is not a regular file";
}

int openDataFile(const fs::path& file, bool create, bool append, std::string& why) {
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
    // are still followed.
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (create) flags |= O_CREAT;
    if (append) flags |= O_APPEND;
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        // Kept first, since the calls inside unusableEntry() can change errno.
        const int err = errno;
        // A link, a folder or a FIFO says what it is; anything else gives the system's reason.
        why = unusableEntry(file).value_or(std::strerror(err));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = unusableEntry(file).value_or(file.string() + " is not a regular file");
        return -1;
    }
    // A regular file never blocks, but writes are plain blocking writes from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::vector<std::string> readOnlyStoreUris(const fs::path& file) {
    std::string uri = "file:";
    for (char c : file.string()) {
        // These characters have a meaning in a URI: a folder a#b must become a%23b, or the path
        // would end at the #.
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    std::error_code noLog;
    // The newest commits may be only in the log, which an immutable reader ignores, so that reader
    // is just the fallback here.
    if (fs::exists(file.string() + "-wal", noLog)) return {uri + "?mode=ro", uri + "?immutable=1"};
    return {uri + "?immutable=1"};
}

}  // namespace gf
