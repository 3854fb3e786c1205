#pragma once
// Numbers of scenario lines and flags: each token is read once, whole, and within a range.
// Anything else (trailing letters, overflow, a fraction that underflows to 0, inf, nan) is no
// number, so the caller gives its usual "expected ..." line.
#include <cstdint>
#include <optional>
#include <string_view>

namespace gf {

// A decimal whole number in [lo, hi], with an optional sign.
std::optional<int64_t> wholeNumber(std::string_view s, int64_t lo, int64_t hi);
// A decimal whole number in [0, hi], with an optional '+'.
std::optional<uint64_t> naturalNumber(std::string_view s, uint64_t hi = UINT64_MAX);
// A finite decimal number in [lo, hi]; one too small to tell from 0 (1e-400) is refused.
std::optional<double> realNumber(std::string_view s, double lo, double hi);

// How deep brackets nest in a JSON text, strings skipped.
int jsonDepth(std::string_view text);

}  // namespace gf
