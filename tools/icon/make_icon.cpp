// glassfall_icon: draws the game's desktop icon with the game's own sprites (the dusk backdrop,
// the ring, the ball and the paddle) and saves it as PNG files of the sizes a desktop asks for.
//   glassfall_icon OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/apps/glassfall.png for every size,
//                                    the layout of a hicolor icon theme
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/art/app_icon.hpp"

namespace {

using gf::art::Image;

bool savePng(const Image& img, const std::filesystem::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < img.h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch,
                    img.rgba.data() + size_t(y) * img.w, size_t(img.w) * 4);
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: glassfall_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int n = std::atoi(argv[i]);
        if (n < 16 || n > 1024) {
            std::fprintf(stderr, "glassfall_icon: size %s is not from 16 to 1024.\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir =
            out / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!savePng(gf::art::drawAppIcon(n), dir / "glassfall.png")) {
            std::fprintf(stderr, "glassfall_icon: cannot write %s: %s\n",
                         (dir / "glassfall.png").string().c_str(), IMG_GetError());
            return 1;
        }
    }
    return 0;
}
