#pragma once
// Where the label fonts are on this machine: fontconfig's best match for DejaVu Sans (and its
// bold face), so that an installed copy finds a font wherever the system keeps it; the path the
// build was configured with when fontconfig is missing or matches no readable file.
#include <string>

namespace gf::sdl {

struct FontFiles {
    std::string regular, bold;
};

FontFiles findFontFiles();

}  // namespace gf::sdl
