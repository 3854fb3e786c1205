#pragma once

#include <functional>
#include <map>

#include "platform/core/settings.hpp"

namespace gf {

// Settings that live as long as the object: the headless runtime, tests, and the fallback when
// the data folder cannot be written. commit() has nothing to do.
class MemorySettings final : public Settings {
  public:
    int32_t get(std::string_view key) const override;
    void set(std::string_view key, int32_t value) override;
    void commit() override {}
    std::vector<std::pair<std::string, int32_t>> all() const override;

  private:
    // std::less<> lets get() look a string_view up without building a string.
    std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace gf
