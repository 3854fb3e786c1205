/*
 * Lays the debug figures and the physics outlines over the picture, through the painter, mapping
 * and counters of the drawer it is given. The outlines go first, turned from world positions into
 * thin triangles, and the four lines of text go on top of them. The counts are those the drawer
 * holds at the moment of the call, so drawing that should show up in them has to come before it.
 * World and window positions have y up while the painter has y down, hence the flips by the screen
 * height.
 */
#include "platform/sdl/debug_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/world.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/sdl/screen_drawer.hpp"

namespace gf::sdl {

void DebugOverlay::draw(World& world, ScreenDrawer& drawer, const FrameFigures& f,
                        const std::string& rendererName) {
    // The physics module's own switch for its shapes follows the overlay.
    auto* physics = world.system<PhysicsSystem>();
    // This stands before the early return so that hiding the overlay also switches the physics
    // shapes off.
    if (physics) physics->setDebugDraw(visible_);
    if (!visible_) return;
    raster::Painter& paint = drawer.painter();
    paint.setClip({0, 0, int(drawer.mapping().screen().x), int(drawer.mapping().screen().y)});
    const ViewMapping& map = drawer.mapping();
    const float screenH = map.screen().y;

    if (physics && physics->debugDraw()) {
        // Each outline as a ribbon of thin quads, one submission per shape.
        std::vector<Vec2> pts;
        std::vector<raster::ColorVertex> corners;
        std::vector<int> indices;
        auto at = [&](Vec2 p) {
            Vec2 q = map.worldToScreen(p);
            pts.push_back({q.x, screenH - q.y});
        };
        for (const DebugShape& s : physics->debugShapes()) {
            pts.clear();
            if (s.kind == DebugShape::Kind::Circle) {
                // Sixteen sides and a spoke, so that a turning ball shows its turn.
                for (int i = 0; i <= 16; ++i) {
                    // Seventeen points for sixteen sides: the last one repeats the first and
                    // closes the ring.
                    float a = float(i) * 6.2831853f / 16;
                    at(s.center + Vec2{std::cos(a), std::sin(a)} * s.radius);
                }
                at(s.center);
            } else {
                for (Vec2 p : s.points) at(p);
                // Polygons are closed by repeating their first point, while other point lists stay
                // open lines.
                if (s.kind == DebugShape::Kind::Polygon && !s.points.empty()) at(s.points.front());
            }
            const uint8_t cr = s.trigger ? 255 : 90, cg = s.trigger ? 210 : 255,
                          cb = s.trigger ? 60 : 120;
            corners.clear();
            indices.clear();
            for (size_t i = 1; i < pts.size(); ++i) {
                Vec2 d = pts[i] - pts[i - 1];
                // A segment this short has no usable direction to take a normal from.
                if (d.length() < 1e-3f) continue;
                // The offset of 0.75 goes to both sides, so lines are 1.5 pixels wide whatever the
                // zoom.
                Vec2 n = Vec2{-d.y, d.x}.normalized() * 0.75f;
                int k = int(corners.size());
                for (Vec2 c : {pts[i - 1] + n, pts[i - 1] - n, pts[i] + n, pts[i] - n})
                    corners.push_back({c.x, c.y, cr, cg, cb, 230});
                // Two triangles share the diagonal from k + 1 to k + 2. Segments do not share
                // corners, since each has its own normal.
                indices.insert(indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
            }
            paint.triangles(corners.data(), int(corners.size()), indices.data(),
                            int(indices.size()));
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
    // The text grows with the picture: 1920 pixels high gives size 20, and from 960 down it stays
    // at 10.
    int px = std::max(10, int(pic.h / 96));
    raster::DrawImage texts[4];
    float height = 0;
    // The lines are made before any is placed, because the block is set from its bottom edge and
    // needs its full height first.
    for (int i = 0; i < 4; ++i) {
        texts[i] = drawer.text().text(lines[i], px, false);
        if (texts[i]) height += float(texts[i].h + 2);
    }
    float y = screenH - pic.y - height - 4;
    const float x = pic.x + 4;
    for (const raster::DrawImage& t : texts) {
        if (!t) continue;
        paint.fill({x - 2, y - 1, float(t.w + 4), float(t.h + 2)}, Color::rgba8(0, 0, 0, 110));
        paint.image(t, {x + float(t.w) / 2, y + float(t.h) / 2}, {float(t.w), float(t.h)}, 0, false,
                    Color::rgba8(230, 255, 230, 220));
        y += float(t.h + 2);
    }
}

}  // namespace gf::sdl
