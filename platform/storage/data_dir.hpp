#pragma once

#include <filesystem>

namespace gf {

// The per-user data folder: $XDG_DATA_HOME/glassfall, else ~/.local/share/glassfall. The front
// end may replace it (command line, or SDL's own preference path).
std::filesystem::path defaultDataDir();

}  // namespace gf
