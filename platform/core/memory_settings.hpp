#pragma once
// Settings kept in memory only: the fallback when no store can be written, and for unit tests.
#include <map>

#include "platform/core/settings.hpp"

namespace gf {

class MemorySettings final : public Settings {
  public:
    int32_t get(std::string_view key) const override;
    void set(std::string_view key, int32_t value) override;
    void commit() override {}
    std::vector<std::pair<std::string, int32_t>> all() const override;

  private:
    std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace gf
