#include "platform/audio/synth.hpp"

namespace gf::audio {

const std::vector<ClipSpec>& clipCatalog() {
    static const std::vector<ClipSpec> catalog = {
        {"bounce", false, synthBounce}, {"click", false, synthClick},
        {"star", false, synthStar},     {"powerup", false, synthPowerup},
        {"paddle", false, synthPaddle}, {"gameover", false, synthGameover},
        {"music", true, synthMusic},   {"video", false, synthVideo},
    };
    return catalog;
}

const ClipSpec* findClip(std::string_view name) {
    for (const auto& c : clipCatalog())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace gf::audio
