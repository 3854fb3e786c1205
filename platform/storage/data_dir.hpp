#pragma once

#include <filesystem>
#include <string>

namespace gf {

// The per-user data folder: $XDG_DATA_HOME/glassfall, else ~/.local/share/glassfall ($HOME, else
// the account's home). A relative XDG_DATA_HOME or HOME is ignored; `note`, when given, receives
// the one line that says so. The front end may replace it (command line, or SDL's own
// preference path).
std::filesystem::path defaultDataDir(std::string* note = nullptr);

}  // namespace gf
