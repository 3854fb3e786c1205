#pragma once
// Stored settings: string keys to 32-bit integers that survive quitting and crashes.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gf {

class Settings {
  public:
    virtual ~Settings() = default;
    virtual int32_t get(std::string_view key) const = 0;        // 0 when never written
    virtual void set(std::string_view key, int32_t value) = 0;  // visible to get() at once
    // Called once at the end of every frame and at quit: the frame's changes in one transaction.
    virtual void commit() = 0;
    virtual std::vector<std::pair<std::string, int32_t>> all() const = 0;  // sorted by key
};

}  // namespace gf
