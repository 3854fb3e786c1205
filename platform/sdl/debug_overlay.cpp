#include "platform/sdl/debug_overlay.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/world.hpp"
#include "platform/render/debug_shapes.hpp"
#include "platform/sdl/frame_drawer.hpp"

namespace gf::sdl {

void DebugOverlay::draw(World& world, FrameDrawer& drawer, const FrameFigures& f,
                        const std::string& rendererName) {
    if (!visible_) return;
    SDL_Renderer* r = drawer.renderer();
    const ViewMapping& map = drawer.mapping();
    const float screenH = map.screen().y;

    auto* shapes = world.service<DebugShapeSource>();
    if (shapes) {
        std::vector<DebugShape> list;
        shapes->collectShapes(list);
        std::vector<SDL_FPoint> pts;
        for (const DebugShape& s : list) {
            pts.clear();
            for (Vec2 p : s.outline) {
                Vec2 q = map.worldToScreen(p);
                pts.push_back({q.x, screenH - q.y});
            }
            if (s.closed && !pts.empty()) pts.push_back(pts.front());
            if (s.trigger)
                SDL_SetRenderDrawColor(r, 255, 210, 60, 220);
            else if (s.awake)
                SDL_SetRenderDrawColor(r, 90, 255, 120, 220);
            else
                SDL_SetRenderDrawColor(r, 140, 140, 160, 200);
            SDL_RenderDrawLinesF(r, pts.data(), int(pts.size()));
        }
    }

    const DrawStats& st = drawer.stats();
    char lines[4][160];
    std::snprintf(lines[0], sizeof lines[0],
                  "frame %.2f ms  (%.0f fps)  step %.2f ms  draw %.2f ms", f.frameMs,
                  f.frameMs > 0 ? 1000.0 / f.frameMs : 0.0, f.stepMs, f.drawMs);
    std::snprintf(lines[1], sizeof lines[1], "objects %zu  bodies %s  steps %d",
                  world.objectCount(), shapes ? std::to_string(shapes->bodyCount()).c_str() : "-",
                  f.stepsLastFrame);
    std::snprintf(lines[2], sizeof lines[2], "sprites %d  text %d  trails %d  particles %d  ui %d",
                  st.sprites, st.texts, st.trails, st.particles, st.canvasItems);
    std::snprintf(lines[3], sizeof lines[3], "%s  %dx%d  batches %d  textures %zu+%zu",
                  rendererName.c_str(), int(map.screen().x), int(map.screen().y), st.batches,
                  drawer.sprites().exactCount(), drawer.text().size());

    int px = std::max(12, int(map.screen().y / 70));
    float y = 6;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const char* line : lines) {
        DrawTexture t = drawer.text().get(line, px, false);
        if (!t.texture) continue;
        SDL_FRect back{4, y - 2, float(t.w + 8), float(t.h + 4)};
        SDL_SetRenderDrawColor(r, 0, 0, 0, 160);
        SDL_RenderFillRectF(r, &back);
        SDL_SetTextureColorMod(t.texture, 230, 255, 230);
        SDL_SetTextureAlphaMod(t.texture, 255);
        SDL_FRect dst{8, y, float(t.w), float(t.h)};
        SDL_RenderCopyF(r, t.texture, nullptr, &dst);
        y += float(t.h + 4);
    }
}

}  // namespace gf::sdl
