#pragma once
// One copy of the game per data folder: an advisory lock (flock) on dataDir/glassfall.lock, held
// for as long as the object lives. The kernel drops it when the process ends, however it ends,
// so a crash never leaves the folder locked.
#include <filesystem>
#include <optional>
#include <string>

namespace gf {

class DataDirLock {
  public:
    enum class Result { held, taken, unavailable, noFolder };

    // held: this process has the folder. taken: another process holds it. unavailable: no lock
    // could be made (a folder that cannot be written, a full disk, a link, a folder or a FIFO
    // named glassfall.lock), so another copy may be running unseen: the game must not open the
    // stores there. `why` says which, in one line, for these two. noFolder: the data folder
    // does not exist and cannot be made, so no store can be open there either; the stores say
    // so on their own.
    static Result acquire(const std::filesystem::path& dataDir, std::optional<DataDirLock>& out,
                          std::string& why);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&&) = delete;
    ~DataDirLock();

  private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace gf
