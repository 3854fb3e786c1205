#include "platform/storage/data_dir.hpp"

#include <cstdlib>

namespace gf {

std::filesystem::path defaultDataDir() {
    // The XDG rules call a relative XDG_DATA_HOME invalid: it is ignored, as is an empty one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "glassfall";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "glassfall";
    }
    // No home at all (a bare service account): keep the data next to where the game was started.
    return "glassfall-data";
}

}  // namespace gf
