/*
 * Stores lines while capturing and otherwise prints them, debug text to stdout only if printing is
 * on, errors to stderr regardless. The searches see captured lines only.
 */
#include "platform/core/log.hpp"

#include <cstdio>

namespace gf {

void Log::debug(std::string_view text) {
    if (capturing_) lines_.push_back({Level::Debug, std::string(text)});
    if (printing_ && !capturing_) std::printf("%.*s\n", int(text.size()), text.data());
}

void Log::error(std::string_view text) {
    if (capturing_) {
        lines_.push_back({Level::Error, std::string(text)});
        return;
    }
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

bool Log::contains(std::string_view text) const {
    return count(text) > 0;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
size_t Log::count(std::string_view text) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace gf
