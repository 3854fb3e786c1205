/*
 * Ranks the writers by enum value, so one index both picks a writer's slot and decides who gives
 * way to whom. mayWrite reads the flags left by setShort, and makeRoom runs the hooks left by
 * onGiveBack. The two free functions sort a failed SQLite call into a cause a player can read.
 */
#include "platform/storage/store_space.hpp"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <limits>

namespace gf {

uint64_t StoreSpace::freeBytes() const {
    struct statvfs vfs {};
    if (::statvfs(dir_.c_str(), &vfs) != 0) return std::numeric_limits<uint64_t>::max();
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

bool StoreSpace::mayWrite(Writer who, uint64_t bytes) const {
    if (!saving_) return false;
    switch (who) {
        case Writer::settings:
            return true;
        case Writer::leaderboard:
            return !short_[index(Writer::settings)];
        case Writer::events: {
            if (short_[index(Writer::settings)] || short_[index(Writer::leaderboard)]) return false;
            const uint64_t free = freeBytes();
            // Testing free >= bytes first keeps the unsigned subtraction from wrapping. With 100
            // KB free, 4 KB leaves exactly the 96 KB margin and passes; 5 KB is refused.
            return free >= bytes && free - bytes >= kEventsMargin;
        }
    }
    return false;
}

void StoreSpace::setShort(Writer who, bool isShort) {
    short_[index(who)] = isShort;
}

void StoreSpace::onGiveBack(Writer who, std::function<bool()> giveBack) {
    giveBack_[index(who)] = std::move(giveBack);
}

bool StoreSpace::makeRoom(Writer who) {
    // Every lower-ranked hook runs, even after one has freed something; for events the loop has no
    // turns and the answer is false.
    bool freed = false;
    // The least important first: the analytics file, then the leaderboard's spare log.
    for (int w = index(Writer::events); w > index(who); --w)
        if (giveBack_[w] && giveBack_[w]()) freed = true;
    return freed;
}

bool outOfSpace(sqlite3* db, int code) {
    const int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    // The mask drops SQLite's extended bits, leaving the primary code. A used-up quota counts as a
    // full disk.
    return (code & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT;
}

std::string plainStoreReason(sqlite3* db, int code, const std::string& what) {
    const int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    const int primary = code & 0xff;
    if (outOfSpace(db, code)) return "the disk is full";
    if (sys == EROFS) return "the disk is read-only";
    if (primary == SQLITE_READONLY || sys == EACCES || sys == EPERM)
        return "the " + what + " or its folder is read-only";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return "another program holds the " + what + " locked";
    if (sys == ELOOP) return "the " + what + " is a link, which the game does not follow";
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

}  // namespace gf
