#include "platform/storage/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace gf {

std::filesystem::path defaultDataDir(std::string* note) {
    // The XDG rules call a relative path invalid: XDG_DATA_HOME and HOME are both ignored when
    // relative (a data folder that moves with the working folder), as when empty.
    std::string ignored;
    const auto usable = [&ignored](const char* name) -> const char* {
        const char* v = std::getenv(name);
        if (v == nullptr || v[0] == '\0') return nullptr;
        if (v[0] == '/') return v;
        ignored += std::string(ignored.empty() ? "" : " and ") + name + "=" + v;
        return nullptr;
    };
    std::filesystem::path dir;
    if (const char* xdg = usable("XDG_DATA_HOME")) {
        dir = std::filesystem::path(xdg) / "glassfall";
    } else if (const char* home = usable("HOME")) {
        dir = std::filesystem::path(home) / ".local" / "share" / "glassfall";
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        dir = std::filesystem::path(pw->pw_dir) / ".local" / "share" / "glassfall";
    } else {
        // No home at all (a bare service account): keep the data next to where the game was
        // started.
        dir = "glassfall-data";
    }
    if (note && !ignored.empty())
        *note = "the relative " + ignored + " " +
                (ignored.find(" and ") != std::string::npos ? "are" : "is") +
                " ignored, as the XDG rules say; the data folder is " + dir.string() +
                " (set an absolute path, or use --data-dir).";
    return dir;
}

}  // namespace gf
