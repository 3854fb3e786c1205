/*
 * Builds the table of clips once, on first use, and looks entries up by name. Each entry holds a
 * function, so no samples are made until a caller runs it.
 */
#include "platform/audio/synth.hpp"

namespace gf::audio {

const std::vector<ClipSpec>& clipCatalog() {
    // The short effects first: the clip thread makes them in this order.
    static const std::vector<ClipSpec> catalog = [] {
        std::vector<ClipSpec> c = {
            {"bounce", false, synthBounce}, {"click", false, synthClick},
            {"star", false, synthStar},     {"powerup", false, synthPowerup},
            {"paddle", false, synthPaddle}, {"gameover", false, synthGameover},
            {"throw", false, synthThrow},
        };
        for (int step = 0; step < kTickSteps; ++step)
            c.push_back({tickClip(step), false, [step] { return synthTick(step); }});
        c.push_back({"music", true, synthMusic, true});
        c.push_back({"video", false, synthVideo, true});
        return c;
    }();
    return catalog;
}

const ClipSpec* findClip(std::string_view name) {
    // The catalog is static and constant once built, so the returned pointer stays valid.
    for (const auto& c : clipCatalog())
        if (c.name == name) return &c;
    return nullptr;
}

std::string tickClip(int n) {
    // Clamped to the steps in the catalog: 11 gives "tick7" and -2 gives "tick0".
    return "tick" + std::to_string(n < 0 ? 0 : n >= kTickSteps ? kTickSteps - 1 : n);
}

}  // namespace gf::audio
