#include "platform/sdl/debug_overlay.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/world.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/sdl/frame_drawer.hpp"

namespace gf::sdl {

void DebugOverlay::draw(World& world, FrameDrawer& drawer, const FrameFigures& f,
                        const std::string& rendererName) {
    // The physics module's own switch for its shapes follows the overlay.
    auto* physics = world.system<PhysicsSystem>();
    if (physics) physics->setDebugDraw(visible_);
    if (!visible_) return;
    SDL_Renderer* r = drawer.renderer();
    const ViewMapping& map = drawer.mapping();
    const float screenH = map.screen().y;

    if (physics && physics->debugDraw()) {
        std::vector<SDL_FPoint> pts;
        auto at = [&](Vec2 p) {
            Vec2 q = map.worldToScreen(p);
            pts.push_back({q.x, screenH - q.y});
        };
        for (const DebugShape& s : physics->debugShapes()) {
            pts.clear();
            if (s.kind == DebugShape::Kind::Circle) {
                // Sixteen sides and a spoke, so that a turning ball shows its turn.
                for (int i = 0; i <= 16; ++i) {
                    float a = float(i) * 6.2831853f / 16;
                    at(s.center + Vec2{std::cos(a), std::sin(a)} * s.radius);
                }
                at(s.center);
            } else {
                for (Vec2 p : s.points) at(p);
                if (s.kind == DebugShape::Kind::Polygon && !s.points.empty()) at(s.points.front());
            }
            if (s.trigger)
                SDL_SetRenderDrawColor(r, 255, 210, 60, 230);
            else
                SDL_SetRenderDrawColor(r, 90, 255, 120, 230);
            SDL_RenderDrawLinesF(r, pts.data(), int(pts.size()));
        }
    }

    const DrawStats& st = drawer.stats();
    char lines[4][160];
    std::snprintf(lines[0], sizeof lines[0],
                  "frame %.2f ms  (%.0f fps)  step %.2f ms  draw %.2f ms", f.frameMs,
                  f.frameMs > 0 ? 1000.0 / f.frameMs : 0.0, f.stepMs, f.drawMs);
    std::snprintf(lines[1], sizeof lines[1], "objects %zu  bodies %zu  colliders %zu  steps %d",
                  world.objectCount(), physics ? physics->bodyCount() : size_t(0),
                  physics ? physics->colliderCount() : size_t(0), f.stepsLastFrame);
    std::snprintf(lines[2], sizeof lines[2], "sprites %d  text %d  trails %d  particles %d  ui %d",
                  st.sprites, st.texts, st.trails, st.particles, st.canvasItems);
    std::snprintf(lines[3], sizeof lines[3], "%s  %dx%d  batches %d  textures %zu+%zu",
                  rendererName.c_str(), int(map.screen().x), int(map.screen().y), st.batches,
                  drawer.sprites().exactCount(), drawer.text().size());

    // Small, in the picture's bottom-left corner under the paddle's lane, on a see-through
    // backing: the score, the stars and the pause button at the top stay in sight.
    const PixelRect& pic = map.picture();
    int px = std::max(10, int(pic.h / 96));
    DrawTexture texts[4];
    float height = 0;
    for (int i = 0; i < 4; ++i) {
        texts[i] = drawer.text().get(lines[i], px, false);
        if (texts[i].texture) height += float(texts[i].h + 2);
    }
    float y = screenH - pic.y - height - 4;
    const float x = pic.x + 4;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const DrawTexture& t : texts) {
        if (!t.texture) continue;
        SDL_FRect back{x - 2, y - 1, float(t.w + 4), float(t.h + 2)};
        SDL_SetRenderDrawColor(r, 0, 0, 0, 110);
        SDL_RenderFillRectF(r, &back);
        SDL_SetTextureColorMod(t.texture, 230, 255, 230);
        SDL_SetTextureAlphaMod(t.texture, 220);
        SDL_FRect dst{x, y, float(t.w), float(t.h)};
        SDL_RenderCopyF(r, t.texture, nullptr, &dst);
        y += float(t.h + 2);
    }
}

}  // namespace gf::sdl
