/*
 * Turns one token of text into a number, or into an empty optional when characters are left over
 * or the value is outside the caller's bounds. The two integer readers share a template, and the
 * real reader follows the same steps with strtod in a web build. A separate scan measures how deep
 * brackets nest without parsing the text.
 */
#include "platform/headless/scenario_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace gf {

namespace {

// from_chars takes no '+'; a sign given twice stays a malformed token.
std::string_view withoutPlus(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

template <typename T>
std::optional<T> integral(std::string_view s) {
    s = withoutPlus(s);
    T v{};
    const char* end = s.data() + s.size();
    auto [at, ec] = std::from_chars(s.data(), end, v, 10);
    // `at` has to reach the end, or 12abc would be read as 12. The unsigned form also refuses -1,
    // since from_chars takes a minus for signed types alone.
    if (ec != std::errc{} || at != end) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int64_t> wholeNumber(std::string_view s, int64_t lo, int64_t hi) {
    auto v = integral<int64_t>(s);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<uint64_t> naturalNumber(std::string_view s, uint64_t hi) {
    auto v = integral<uint64_t>(s);
    if (!v || *v > hi) return std::nullopt;
    return v;
}

std::optional<double> realNumber(std::string_view s, double lo, double hi) {
    s = withoutPlus(s);
    if (s.empty()) return std::nullopt;
    double v = 0;
#ifdef __EMSCRIPTEN__
    // The page's C++ library has no from_chars for doubles; its C locale reads the same digits.
    if (s[0] == ' ' || s.find_first_of("xXpP") != std::string_view::npos) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string text(s);
    char* stop = nullptr;
    v = std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
#else
    const char* end = s.data() + s.size();
    auto [at, ec] = std::from_chars(s.data(), end, v, std::chars_format::general);
    // from_chars reads inf and nan as numbers, and nan passes both range comparisons, so isfinite
    // has to refuse them.
    if (ec != std::errc{} || at != end || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
#endif
    return v;
}

int jsonDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // An escaped quote must not end the string, or a bracket after it would be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace gf
