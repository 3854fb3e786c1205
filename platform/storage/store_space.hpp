#pragma once
// The last free bytes of the data folder's volume, shared by everything the game writes there.
// Progress comes first: the settings (points, purchases, best score) may always write; the
// leaderboard posts only while no settings commit waits for space; the analytics file writes
// only while a margin stays free for the two stores, and gives its bytes back first when one of
// them runs out of space.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct sqlite3;

namespace gf {

class StoreSpace {
  public:
    enum class Writer { settings, leaderboard, events };

    // The analytics file leaves this much free for the stores. A store's commit takes a few pages
    // of log at most; the settings' shared-memory index alone is 32 KB.
    static constexpr uint64_t kEventsMargin = 96 * 1024;

    explicit StoreSpace(std::filesystem::path dataDir) : dir_(std::move(dataDir)) {}
    StoreSpace(const StoreSpace&) = delete;
    StoreSpace& operator=(const StoreSpace&) = delete;

    // Free bytes for this user on the data folder's volume; the largest value when it cannot be
    // told (no such folder yet).
    uint64_t freeBytes() const;

    // A run that must not write in the data folder at all (it could not be locked): every store
    // plays from memory and the leaderboard only reads.
    void stopSaving() { saving_ = false; }
    bool saving() const { return saving_; }

    // Whether `who` may write `bytes` more now.
    bool mayWrite(Writer who, uint64_t bytes = 0) const;

    // A store says that its last write failed for want of space (true) or went through (false).
    void setShort(Writer who, bool isShort);
    bool isShort(Writer who) const { return short_[index(who)]; }

    // What a writer does to give its bytes back; answers whether it freed anything. One for each
    // writer at most; an empty function takes it back (the writer is gone).
    void onGiveBack(Writer who, std::function<bool()> giveBack);
    // Asks every writer after `who` in the order of importance to give its bytes back; true when
    // one of them freed something.
    bool makeRoom(Writer who);

    const std::filesystem::path& dataDir() const { return dir_; }

  private:
    static int index(Writer w) { return static_cast<int>(w); }
    std::filesystem::path dir_;
    bool saving_ = true;
    bool short_[3] = {false, false, false};
    std::function<bool()> giveBack_[3];
};

// SQLite's reason in plain words, for a store named `what` ("settings file", "leaderboard"): what
// the disk or the file said ("the disk is full", "... is read-only", "another program holds ...
// locked"), never "disk I/O error".
std::string plainStoreReason(sqlite3* db, int code, const std::string& what);

// True when SQLite's code or the system's errno says the disk has no room.
bool outOfSpace(sqlite3* db, int code);

}  // namespace gf
