#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gf {

// What the game remembers between runs: string keys mapped to 32-bit integers. Main thread only.
class Settings {
  public:
    virtual ~Settings() = default;
    // 0 when the key was never written; every reader relies on that default.
    virtual int32_t get(std::string_view key) const = 0;
    // Visible to get() at once; reaches the disk at the next commit().
    virtual void set(std::string_view key, int32_t value) = 0;
    // Called once at the end of every frame and at quit: writes the frame's changes in one
    // transaction.
    virtual void commit() = 0;
    // Every written key with its value, sorted by key (byte order), for state dumps.
    virtual std::vector<std::pair<std::string, int32_t>> all() const = 0;
};

}  // namespace gf
