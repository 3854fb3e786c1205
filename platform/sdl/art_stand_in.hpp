#pragma once
// A few plain sprites and sounds in the shape of the art and synth catalogues, so that the
// front end can be built and looked at before the catalogues are in. Replaced by
// platform/art/sprites.hpp and platform/audio/synth.hpp.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gf::art {

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;  // straight RGBA8, bytes R, G, B, A in memory, rows from the top
};

struct SpriteSpec {
    std::string name;
    int w = 0, h = 0;
    bool tintable = false;
    std::function<Image(int w, int h)> draw;
};

const std::vector<SpriteSpec>& spriteCatalog();

}  // namespace gf::art

namespace gf::audio {

struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
};

struct ClipSpec {
    std::string name;
    bool loops = false;
    std::function<Pcm()> make;
};

const std::vector<ClipSpec>& clipCatalog();

}  // namespace gf::audio
