/*
 * Draws a whole frame through an SDL renderer: black bars and any canvases behind the field, then
 * the field, then the interface. The draw call sets the mapping, the clip and, for software
 * drawing, the target pixels that the later steps read. Field items are collected, sorted and
 * drawn one by one, while canvases are walked as object trees. On the GPU path quads gather in one
 * shared batch, and on the software path they are copied at once. Whatever changes the clip or
 * draws around the batch has to flush it first, or the stacking order breaks.
 */
#include "platform/sdl/frame_drawer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/sdl/pixel_blend.hpp"
#include "platform/sdl/pixel_triangles.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace gf::sdl {

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kPi = 3.14159265f;

// The extra alpha multiplies the colour's own before clamping, so 0.5 on a half-clear colour gives
// 0.25, stored as 64.
SDL_Color toSdl(Color c, float alpha = 1) {
    auto b = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// Tinted quads of one texture (or untextured triangles) waiting to go out as one submission.
struct FrameDrawer::Batch {
    SDL_Texture* texture = nullptr;
    // Positions are already in target pixels with y down, so the mapping may change while quads
    // are still waiting here.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<ColorVertex> corners;  // the vertices for our own triangle fill
};

// Says which type an item's component pointer may be cast to. The drawing methods cast without
// checking, so drawField has to set the two together.
enum class ItemKind { Sprite, Text, Trail, Particles };

struct FrameDrawer::Item {
    int layer = 0, order = 0;
    // A sorting key rather than a handle: the texture id for sprites, and fixed values for the
    // other kinds.
    uint32_t texture = 0;
    // The order of collection, which settles ties between otherwise equal items.
    uint32_t seq = 0;
    ItemKind kind = ItemKind::Sprite;
    Component* component = nullptr;
    GameObject* object = nullptr;
};

// The sprite options are adjusted inside the initialiser list because sprites_ takes them when it
// is constructed, before the constructor's body could change them.
FrameDrawer::FrameDrawer(SDL_Renderer* renderer, RendererKind kind,
                         SpriteTextures::Options spriteOptions)
    : renderer_(renderer),
      kind_(kind),
      sprites_(renderer,
               [&] {
                   // Opaque sprites are copied without blending in software; the GPU tints by
                   // vertex colour, which needs the blend.
                   spriteOptions.copyWhenOpaque = kind == RendererKind::Software;
                   return spriteOptions;
               }()),
      text_(renderer),
      tints_(renderer),
      batch_(std::make_unique<Batch>()) {}

// Defined here because destroying the batch needs its complete type, which this file holds.
FrameDrawer::~FrameDrawer() = default;

// The draw call does not do this itself, so ending the frame for the texture helpers is left to
// the caller.
void FrameDrawer::endFrame() {
    sprites_.endFrame();
    text_.endFrame();
    tints_.endFrame();
    turns_.endFrame();
}

// Logs a sprite without a texture once per name, as the lookup runs again every frame. drawField
// comes through here for its sprites before drawing any, so drawSprite can skip a missing one
// silently.
DrawTexture FrameDrawer::spriteFor(World& world, const std::string& name, int w, int h) {
    DrawTexture t = sprites_.get(name, w, h);
    if (!t.texture && !reportedSprites_.count(name)) {
        reportedSprites_.insert(name);
        world.log().error("render: no sprite named '" + name + "' in the art catalogue");
    }
    return t;
}

void FrameDrawer::draw(World& world, Vec2 screen) {
    stats_ = {};
    screen_ = screen;
    mapping_ = ViewMapping::of(world, screen);
    // The catalogue is drawn again for a new window size once the size has stood still for a
    // moment (dragging a window's edge would redraw it every frame).
    const float scale = mapping_.picture().h / 1920.0f;
    // The first draw has no catalogue yet and loads it at once, without waiting for the size to
    // settle.
    if (sprites_.scale() <= 0) {
        sprites_.load(scale);
    } else if (std::abs(scale / sprites_.scale() - 1) > 0.01f) {
        // Counts draws in a row with exactly the same new scale; another change starts again from
        // zero. Differences within one percent do not get here, and the sprites at hand are used
        // as they are.
        settledDraws_ = scale == pendingScale_ ? settledDraws_ + 1 : 0;
        pendingScale_ = scale;
        if (settledDraws_ >= kSettleDraws) sprites_.load(scale);
    }

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const PixelRect& pic = mapping_.picture();
    // The mapping has its origin at the bottom left and SDL at the top left. In a window 2400
    // high, a picture 1920 high that starts 240 above the bottom begins at row 2400 - 240 - 1920 =
    // 240.
    SDL_Rect clip{int(std::lround(pic.x)), int(std::lround(screen.y - pic.y - pic.h)),
                  int(std::lround(pic.w)), int(std::lround(pic.h))};
    // Black bars around the picture, the camera's background inside it: every pixel once.
    const int sw = int(screen.x), sh = int(screen.y);
    // The top and bottom bars take the full width and the side bars only the picture's height, so
    // the corners are not painted twice.
    SDL_Rect bars[4] = {{0, 0, sw, clip.y},
                        {0, clip.y + clip.h, sw, sh - clip.y - clip.h},
                        {0, clip.y, clip.x, clip.h},
                        {clip.x + clip.w, clip.y, sw - clip.x - clip.w, clip.h}};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    Color bg = Camera().background;
    if (const Camera* cam = mainCamera(world)) bg = cam->background;
    SDL_RenderSetClipRect(renderer_, &clip);
    // Mirrors SDL's clip for the code that writes pixels directly, which SDL cannot clip. The two
    // have to be changed together.
    clip_ = {clip.x, clip.y, clip.w, clip.h};
    target_ = {};
    // Direct pixel access needs a surface that requires no locking and has four bytes per pixel in
    // one of the two layouts below. Otherwise target_ stays empty and the software path draws
    // through SDL alone. The pitch comes in bytes and is kept in pixels.
    if (kind_ == RendererKind::Software && directTarget_)
        if (SDL_Surface* surface = directTarget_();
            surface && !SDL_MUSTLOCK(surface) && surface->format->BytesPerPixel == 4 &&
            (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
             surface->format->format == SDL_PIXELFORMAT_RGB888))
            target_ = {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                       surface->pitch / 4};

    // The backgrounds behind the picture show in the bars only, inside the fitted screen's
    // frame: each bar is clipped on its own.
    const PixelRect& fr = mapping_.frame();
    const SDL_Rect frame{int(std::lround(fr.x)), int(std::lround(screen.y - fr.y - fr.h)),
                         int(std::lround(fr.w)), int(std::lround(fr.h))};
    // The canvases are walked again for each visible bar, so a background image adds to the item
    // count once per bar.
    for (const SDL_Rect& whole : bars)
        if (SDL_Rect bar; SDL_IntersectRect(&whole, &frame, &bar) && bar.w > 0 && bar.h > 0) {
            SDL_RenderSetClipRect(renderer_, &bar);
            clip_ = {bar.x, bar.y, bar.w, bar.h};
            drawCanvases(world, true);
            // Waiting quads are clipped when they are sent, not when they are queued, so they have
            // to go out before the next clip is set.
            flush();
        }
    SDL_RenderSetClipRect(renderer_, &clip);
    clip_ = {clip.x, clip.y, clip.w, clip.h};

    drawField(world, bg, clip);
    // The field has to leave the batch while the picture's clip still holds, as the interface may
    // reach beyond the picture.
    flush();
    const PixelRect ui = mapping_.interfaceArea();
    SDL_Rect uiClip{int(std::lround(ui.x)), int(std::lround(screen.y - ui.y - ui.h)),
                    int(std::lround(ui.w)), int(std::lround(ui.h))};
    SDL_RenderSetClipRect(renderer_, &uiClip);
    clip_ = {uiClip.x, uiClip.y, uiClip.w, uiClip.h};
    drawCanvases(world, false);
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The pixels are borrowed from the surface for this draw only and are asked for again at the
    // next one.
    target_ = {};
}

// ------------------------------------------------------------------------------------ field

void FrameDrawer::fillBackground(Color bg, const SDL_Rect& clip) {
    SDL_Color b = toSdl(bg);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // The background's own alpha is ignored: this fill replaces whatever the target held before.
    SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Answers true only when the sprite is certain to paint every pixel of the clip. A wrong yes would
// leave old pixels showing, while a wrong no costs just one extra fill, so doubtful cases count as
// no.
bool FrameDrawer::coversPicture(const Item& item, const SDL_Rect& clip) {
    if (item.kind != ItemKind::Sprite) return false;
    auto* s = static_cast<SpriteRenderer*>(item.component);
    const Affine m = item.object->localToWorld();
    // Off-diagonal terms mean the sprite is turned or sheared, and a negative scale means it is
    // mirrored. Either way the simple rectangle test below would not be enough.
    if (s->color.a < 1 || std::abs(m.b) > 1e-6f || std::abs(m.c) > 1e-6f || m.a <= 0 || m.d <= 0)
        return false;
    const float ppu = mapping_.pixelsPerUnit();
    Vec2 size{m.a * s->size.x * ppu, m.d * s->size.y * ppu};
    Vec2 c = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    // The half pixel of slack allows for the clip having been rounded to whole pixels.
    if (c.x - size.x / 2 > clip.x + 0.5f || c.y - size.y / 2 > clip.y + 0.5f ||
        c.x + size.x / 2 < clip.x + clip.w - 0.5f || c.y + size.y / 2 < clip.y + clip.h - 0.5f)
        return false;
    return sprites_.get(s->sprite, int(std::lround(size.x)), int(std::lround(size.y))).opaque;
}

// Collects what is visible in the field, sorts it back to front and draws it. The items hold plain
// pointers into the world, so they are good for this call only.
void FrameDrawer::drawField(World& world, Color background, const SDL_Rect& clip) {
    std::vector<Item> items;
    uint32_t seq = 0;
    for (SpriteRenderer* s : world.all<SpriteRenderer>())
        if (s->isActiveAndEnabled() && s->color.a > 0)
            items.push_back(
                {s->sortingLayer, s->order, 0, seq++, ItemKind::Sprite, s, s->object().get()});
    // The fixed key 1u << 30 places texts after trails and particles, which have 0, and after
    // sprites with smaller ids, when layer and order are equal.
    for (WorldText* t : world.all<WorldText>())
        if (t->isActiveAndEnabled() && !t->text.empty())
            items.push_back(
                {t->sortingLayer, t->order, 1u << 30, seq++, ItemKind::Text, t, t->object().get()});
    for (TrailRenderer* t : world.all<TrailRenderer>())
        if (t->isActiveAndEnabled() && !t->points.empty())
            items.push_back(
                {t->sortingLayer, t->order, 0, seq++, ItemKind::Trail, t, t->object().get()});
    // A burst is drawn only while its age is below its lifetime, so finished ones drop out here
    // without any clean-up.
    for (ParticleSystem* p : world.all<ParticleSystem>())
        if (p->isActiveAndEnabled() && p->plays > 0 && world.time() - p->playedAt < p->lifetime)
            items.push_back(
                {p->sortingLayer, p->order, 0, seq++, ItemKind::Particles, p, p->object().get()});

    // Sprites are grouped by texture inside equal layer and order: look their textures up now.
    for (Item& it : items) {
        if (it.kind != ItemKind::Sprite) continue;
        auto* s = static_cast<SpriteRenderer*>(it.component);
        const Affine m = it.object->localToWorld();
        // The length of the transformed x axis is the scale whatever the turn: scale 2 turned by
        // 30 degrees gives about (1.73, 1), again of length 2. drawSprite works its size out in
        // the same way and so asks for the same texture.
        float w = std::hypot(m.a, m.b) * s->size.x * mapping_.pixelsPerUnit();
        float h = std::hypot(m.c, m.d) * s->size.y * mapping_.pixelsPerUnit();
        it.texture = spriteFor(world, s->sprite, int(std::lround(w)), int(std::lround(h))).id;
    }
    // Grouping by texture saves submissions on the GPU path. It also means that sprites with equal
    // layer and order stack by texture id before collection order, so overlapping sprites that
    // need a fixed stacking must differ in layer or order. The sequence number makes the result
    // definite, as std::sort is not stable.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.seq < b.seq;
    });

    // An opaque sprite over the whole picture at the bottom (a background image) hides the
    // camera's background colour: that fill is skipped.
    if (items.empty() || !coversPicture(items.front(), clip)) fillBackground(background, clip);

    const double now = world.time();
    for (const Item& it : items) {
        switch (it.kind) {
            case ItemKind::Sprite:
                drawSprite(it);
                break;
            case ItemKind::Text:
                drawWorldText(it);
                break;
            case ItemKind::Trail:
                drawTrail(it, now);
                break;
            case ItemKind::Particles:
                drawParticles(it, now);
                break;
        }
    }
}

void FrameDrawer::drawSprite(const Item& item) {
    auto* s = static_cast<SpriteRenderer*>(item.component);
    const Affine m = item.object->localToWorld();
    const float ppu = mapping_.pixelsPerUnit();
    Vec2 size{std::hypot(m.a, m.b) * s->size.x * ppu, std::hypot(m.c, m.d) * s->size.y * ppu};
    if (size.x < 0.5f || size.y < 0.5f) return;
    Vec2 center = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    // A generous radius that holds at any angle: a 100 x 100 sprite reaches 71 pixels from its
    // centre when turned, and this allows 150.
    float reach = (size.x + size.y) * 0.75f;
    if (center.x + reach < 0 || center.y + reach < 0 || center.x - reach > screen_.x ||
        center.y - reach > screen_.y)
        return;
    DrawTexture tex = sprites_.get(s->sprite, int(std::lround(size.x)), int(std::lround(size.y)));
    if (!tex.texture) return;
    float degrees = -std::atan2(m.b, m.a) * kRadToDeg;  // world turns counter-clockwise, y up
    bool flip = m.a * m.d - m.b * m.c < 0;
    quad(tex, center, size, degrees, flip, s->color);
    ++stats_.sprites;
}

void FrameDrawer::drawWorldText(const Item& item) {
    auto* t = static_cast<WorldText*>(item.component);
    const Affine m = item.object->localToWorld();
    // Only the scale of the y axis sets the letter size. The text is then drawn upright at its
    // texture's own size, so the object's turn and any stretch in x do not show.
    float px = t->size * std::hypot(m.c, m.d) * mapping_.pixelsPerUnit();
    DrawTexture tex = text_.get(t->text, int(std::lround(px)), false);
    if (!tex.texture) return;
    Vec2 center = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    quad(tex, center, {float(tex.w), float(tex.h)}, 0, false, t->color);
    ++stats_.texts;
}

void FrameDrawer::drawTrail(const Item& item, double now) {
    auto* t = static_cast<TrailRenderer*>(item.component);
    std::vector<Vec2> pts;
    std::vector<float> ages;  // 0 newest .. 1 oldest
    for (const auto& p : t->points) {
        pts.push_back(p.position);
        // With a time of 0.25, a point born 0.1 seconds ago has age 0.4. A time of zero or less
        // counts every recorded point as oldest, which also avoids the division.
        ages.push_back(t->time > 0 ? std::clamp(float((now - p.born) / t->time), 0.0f, 1.0f) : 1);
    }
    // The ribbon runs up to the object itself, not just to the last recorded point.
    Vec2 head = item.object->worldPosition().xy();
    if (pts.empty() || (head - pts.back()).length() > 1e-4f) {
        pts.push_back(head);
        ages.push_back(0);
    }
    // A single point has no direction to spread a ribbon across.
    if (pts.size() < 2) return;
    // Quads still waiting belong below the trail, and the batch can hold only one texture, or
    // none, at a time.
    flush();
    Batch& b = *batch_;
    b.texture = nullptr;
    const float ppu = mapping_.pixelsPerUnit();
    for (size_t i = 0; i < pts.size(); ++i) {
        // An inner point takes its direction from both neighbours, which smooths the bends. The
        // two ends fall back to the single segment they have.
        Vec2 prev = pts[i > 0 ? i - 1 : i], next = pts[i + 1 < pts.size() ? i + 1 : i];
        Vec2 dir = (next - prev).normalized();
        Vec2 normal{-dir.y, dir.x};
        float width = t->startWidth + (t->endWidth - t->startWidth) * ages[i];
        SDL_Color c = toSdl(lerp(t->startColor, t->endColor, ages[i]));
        Vec2 p = toTarget(mapping_.worldToScreen(pts[i]));
        // The normal was found with y up, so its y is negated for the target. Half the width goes
        // to each side: 0.18 units at 100 pixels per unit is 9 pixels either way.
        Vec2 off = Vec2{normal.x, -normal.y} * (width * 0.5f * ppu);
        b.vertices.push_back({{p.x + off.x, p.y + off.y}, c, {0, 0}});
        b.vertices.push_back({{p.x - off.x, p.y - off.y}, c, {0, 0}});
        if (i > 0) {
            // Each point adds two corners, so k is the first corner of the previous pair.
            // Neighbouring pieces share those corners and the ribbon has no gaps.
            int k = int(b.vertices.size()) - 4;
            b.indices.insert(b.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    flush();
    ++stats_.trails;
}

// Works out the whole burst from its age and seed, so no particle carries state from frame to
// frame. The distance covered is speed x (age - age² / (2 x lifetime)), which means the speed
// falls evenly and reaches zero at the end of the lifetime.
void FrameDrawer::drawParticles(const Item& item, double now) {
    auto* p = static_cast<ParticleSystem*>(item.component);
    float age = float(now - p->playedAt);
    if (age < 0 || p->lifetime <= 0) return;
    float life = std::clamp(age / p->lifetime, 0.0f, 1.0f);
    // Each particle flies out on its own heading and slows down; it shrinks and fades.
    float travel = age * (1.0f - 0.5f * life);
    // The size falls to 40 percent by the end. It is the same for the whole burst, so one texture
    // serves all its particles.
    float px = p->size * (1.0f - 0.6f * life) * mapping_.pixelsPerUnit();
    if (px < 0.5f) return;
    DrawTexture tex = sprites_.get("particle", int(std::lround(px)), int(std::lround(px)));
    if (!tex.texture) return;
    Color c = p->startColor;
    c.a *= 1.0f - life;
    for (int i = 0; i < p->count; ++i) {
        // Hashing the seed with the index gives a particle the same heading and speed in every
        // frame, which keeps its path steady. The second mix gives the speed a value of its own,
        // apart from the heading.
        uint32_t h = mix32(p->seed * 0x9e3779b9U + uint32_t(i) * 0x85ebca6bU + 1);
        float angle = unitOf(h) * 2 * kPi;
        float speed = p->speed * (0.35f + 0.65f * unitOf(mix32(h)));
        // Positions start from the burst's stored origin, not from the object's present place, so
        // moving the object does not drag the particles along.
        Vec2 w = p->origin + Vec2{std::cos(angle), std::sin(angle)} * (speed * travel);
        quad(tex, toTarget(mapping_.worldToScreen(w)), {px, px}, 0, false, c);
    }
    stats_.particles += p->count;
}

// ------------------------------------------------------------------------------------ canvas

void FrameDrawer::drawCanvases(World& world, bool behindField) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.all<Canvas>()) {
        // Canvases with a negative sorting order are the backgrounds. Each call takes one of the
        // two groups and leaves the other.
        if (!c->isActiveAndEnabled() || (c->sortingOrder < 0) != behindField) continue;
        // A canvas below another one is reached through its ancestor's tree. Taking it as a root
        // as well would draw it twice.
        bool nested = false;
        for (Obj p = c->object().get()->parent(); p.alive(); p = p.get()->parent())
            if (p.find<Canvas>()) nested = true;
        if (!nested) roots.push_back(c);
    }
    // A stable sort keeps canvases of equal order in the order the world lists them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) {
        // The canvas's own reference size spans the picture.
        ViewMapping::View view;
        // The view is put together by hand because ViewMapping::of would use the default canvas
        // size rather than this canvas's own.
        if (const Camera* cam = mainCamera(world)) {
            view.center = cam->worldCenter();
            view.orthographicSize = cam->orthographicSize;
            view.viewport = cam->viewport;
            view.viewportScreen = cam->viewportScreen;
        }
        view.canvasSize = c->referenceSize;
        // Images and labels read mapping_, so it is swapped while this tree is drawn. It has to be
        // put back, as draw() still takes the interface area from it after the backgrounds.
        ViewMapping saved = mapping_;
        mapping_ = ViewMapping(screen_, view);
        drawCanvasTree(*c->object().get(), 1.0f);
        mapping_ = saved;
    }
}

// Draws the object's own components first and its children after them, so children lie over their
// parent and later siblings over earlier ones. Checking activeSelf is enough, since the walk does
// not go below an inactive object.
void FrameDrawer::drawCanvasTree(GameObject& g, float alpha) {
    if (!g.activeSelf()) return;
    // Group alphas multiply on the way down: 0.5 inside 0.5 leaves 0.25. At zero the whole subtree
    // is skipped.
    if (auto* group = g.get<CanvasGroup>(); group && group->enabled())
        alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    for (auto& c : g.components()) {
        if (!c->enabled()) continue;
        if (componentAs<Image>(c.get()))
            drawImage(g, alpha);
        else if (componentAs<TextLabel>(c.get()))
            drawLabel(g, alpha);
    }
    for (const Obj& child : g.children())
        if (GameObject* cg = child.get()) drawCanvasTree(*cg, alpha);
}

namespace {
// Without a RectTransform the rectangle shrinks to a point. An image is then dropped by its
// minimum size, while a label is still placed around that point.
RectTransform::Rect canvasRectOf(GameObject& g) {
    if (auto* rt = g.get<RectTransform>()) return rt->canvasRect();
    Vec2 p = g.worldPosition().xy();
    return {p, p};
}
}  // namespace

void FrameDrawer::drawImage(GameObject& g, float alpha) {
    auto* img = g.get<Image>();
    RectTransform::Rect r = canvasRectOf(g);
    // After the change to y down, lo holds the left and bottom edges and hi the right and top
    // ones.
    Vec2 lo = toTarget(mapping_.canvasToScreen(r.min)),
         hi = toTarget(mapping_.canvasToScreen(r.max));
    float x = lo.x, y = hi.y, w = hi.x - lo.x, h = lo.y - hi.y;  // target rect, y down
    if (w < 0.5f || h < 0.5f || img->color.a * alpha <= 0) return;
    DrawTexture tex = sprites_.get(img->sprite, int(std::lround(w)), int(std::lround(h)));
    if (!tex.texture) return;
    float f = std::clamp(img->fillAmount, 0.0f, 1.0f);
    Color tint = img->color;
    tint.a *= alpha;
    ++stats_.canvasItems;
    Vec2 center{x + w / 2, y + h / 2};
    // Canvas turns have y up and the target y down, hence the sign. Only the simple fill uses this
    // angle.
    float degrees = -g.worldRotation();
    switch (img->fill) {
        case Image::Fill::Simple:
            quad(tex, center, {w, h}, degrees, false, tint);
            return;
        case Image::Fill::Horizontal:
        case Image::Fill::Vertical: {
            if (f <= 0) return;
            // The copy below does not go through the batch, so quads that belong under it have to
            // be sent first.
            flush();
            bool horiz = img->fill == Image::Fill::Horizontal;
            // Horizontal fills from the left edge, vertical from the bottom edge.
            SDL_Rect src = horiz ? SDL_Rect{0, 0, int(std::lround(tex.w * f)), tex.h}
                                 : SDL_Rect{0, int(std::lround(tex.h * (1 - f))), tex.w,
                                            int(std::lround(tex.h * f))};
            // Source and target are cut at the same fraction so that the image is revealed, not
            // squeezed. A vertical fill of 0.25 on a texture 100 high takes rows 75 to 99 and
            // starts three quarters of the way down the target.
            SDL_FRect dst =
                horiz ? SDL_FRect{x, y, w * f, h} : SDL_FRect{x, y + h * (1 - f), w, h * f};
            if (kind_ == RendererKind::Software) {
                DrawTexture t = softwareTinted(tex, tint);
                softwareCopy(t, &src, dst);
            } else {
                SDL_Color c = toSdl(tint);
                // These settings stay on the texture after the copy. flush() puts them back to
                // full before it draws from a texture.
                SDL_SetTextureColorMod(tex.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(tex.texture, c.a);
                SDL_RenderCopyF(renderer_, tex.texture, &src, &dst);
            }
            ++stats_.batches;
            return;
        }
        case Image::Fill::Radial: {
            if (f <= 0) return;
            // This also empties the batch, which lets the fan count its corners from 0, the
            // centre.
            flush();
            // Clockwise from the top, as a fan of triangles over the rectangle.
            SDL_Color c = toSdl(tint);
            Batch& b = *batch_;
            b.texture = tex.texture;
            auto vertexAt = [&](float u, float v) {
                b.vertices.push_back({{x + u * w, y + v * h}, c, {u, v}});
            };
            vertexAt(0.5f, 0.5f);
            // A full circle gets 64 steps and half of one 32. The minimum of two keeps a tiny fill
            // from being a single triangle.
            const int steps = std::max(2, int(std::ceil(f * 64)));
            for (int i = 0; i <= steps; ++i) {
                float a = f * 2 * kPi * float(i) / float(steps);
                float dx = std::sin(a), dy = -std::cos(a);
                // Stretches the direction until it meets the edge of the unit square: at 45
                // degrees both parts are 0.707, k is 0.707 and the point lands on the corner (1,
                // 0).
                float k = 0.5f / std::max(std::abs(dx), std::abs(dy));  // out to the rectangle
                vertexAt(0.5f + dx * k, 0.5f + dy * k);
                if (i > 0) {
                    int n = int(b.vertices.size());
                    b.indices.insert(b.indices.end(), {0, n - 2, n - 1});
                }
            }
            flush();
            return;
        }
    }
}

void FrameDrawer::drawLabel(GameObject& g, float alpha) {
    auto* label = g.get<TextLabel>();
    if (label->text.empty() || label->color.a * alpha <= 0) return;
    RectTransform::Rect r = canvasRectOf(g);
    // A font size of 48 on a canvas shown at half a pixel per unit gives 24. The rectangle only
    // places the label; the text is neither wrapped nor shrunk to fit it.
    float px = label->fontSize * g.lossyScale().y * mapping_.pixelsPerCanvasUnit();
    DrawTexture tex = text_.get(label->text, int(std::lround(px)), label->bold);
    if (!tex.texture) return;
    Vec2 lo = toTarget(mapping_.canvasToScreen(r.min)),
         hi = toTarget(mapping_.canvasToScreen(r.max));
    float cx = (lo.x + hi.x) / 2;
    // quad() takes a centre, so aligning to an edge means stepping half the text's width in from
    // it.
    if (label->align == TextLabel::Align::Left) cx = lo.x + tex.w / 2.0f;
    if (label->align == TextLabel::Align::Right) cx = hi.x - tex.w / 2.0f;
    Color tint = label->color;
    tint.a *= alpha;
    quad(tex, {cx, (lo.y + hi.y) / 2}, {float(tex.w), float(tex.h)}, 0, false, tint);
    ++stats_.canvasItems;
}

// ------------------------------------------------------------------------------------ quads

void FrameDrawer::quad(const DrawTexture& tex, Vec2 center, Vec2 size, float degrees, bool flip,
                       Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0) return;
    if (kind_ == RendererKind::Software) {
        // The software renderer copies rectangles fastest; turning goes through its rotozoom.
        DrawTexture t = softwareTinted(tex, tint);
        SDL_FRect dst{center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
        // Whole turns come out as zero and can take the plain copy, which needs no rotation.
        float turn = std::fmod(degrees, 360.0f);
        if (std::abs(turn) < 0.01f && !flip) {
            softwareCopy(t, nullptr, dst);
        } else {
            // Only the inked part is turned, about the whole sprite's centre.
            IntRect ink = t.inked.w > 0 ? t.inked : IntRect{0, 0, t.w, t.h};
            // This places the box as it appears after mirroring: in a texture 100 wide, ink 20
            // wide at 10 moves to 70.
            if (flip) ink.x = t.w - ink.x - ink.w;  // the flip mirrors the box too
            float sx = size.x / float(t.w), sy = size.y / float(t.h);
            SDL_Rect src{ink.x, ink.y, ink.w, ink.h};
            // SDL wants the source in the unflipped texture, so the mirroring is undone for it and
            // 70 becomes 10 again.
            if (flip) src.x = t.w - src.x - src.w;
            SDL_FRect part{dst.x + ink.x * sx, dst.y + ink.y * sy, ink.w * sx, ink.h * sy};
            // The pivot is measured from the corner of the inked part, which keeps the turn about
            // the whole sprite's centre.
            SDL_FPoint pivot{center.x - part.x, center.y - part.y};
            if (target_.pixels) {
                SDL_RenderFlush(renderer_);  // what SDL still has queued lies below
                // When the direct turn reports that it did not draw, control falls through to
                // SDL's own rotated copy below.
                if (turns_.draw(target_, clip_, t, {src.x, src.y, src.w, src.h},
                                {part.x, part.y, part.w, part.h, turn, pivot.x, pivot.y, flip})) {
                    ++stats_.batches;
                    return;
                }
            }
            SDL_RenderCopyExF(renderer_, t.texture, &src, &part, turn, &pivot,
                              flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        ++stats_.batches;
        return;
    }
    Batch& b = *batch_;
    // A batch goes out with a single texture, so a different one sends the waiting quads first.
    if (b.texture != tex.texture) {
        flush();
        b.texture = tex.texture;
    }
    float rad = degrees / kRadToDeg;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Half the sprite's width and height as turned vectors. With y down a positive angle turns
    // clockwise, as in SDL's rotated copy: at 90 degrees the x axis points down.
    Vec2 hx = Vec2{cs, sn} * (size.x / 2), hy = Vec2{-sn, cs} * (size.y / 2);
    float u0 = flip ? 1.0f : 0.0f, u1 = 1.0f - u0;
    int k = int(b.vertices.size());
    b.vertices.push_back({{center.x - hx.x - hy.x, center.y - hx.y - hy.y}, c, {u0, 0}});
    b.vertices.push_back({{center.x + hx.x - hy.x, center.y + hx.y - hy.y}, c, {u1, 0}});
    b.vertices.push_back({{center.x + hx.x + hy.x, center.y + hx.y + hy.y}, c, {u1, 1}});
    b.vertices.push_back({{center.x - hx.x + hy.x, center.y - hx.y + hy.y}, c, {u0, 1}});
    // Two triangles over the corners, which were added clockwise from the top left, sharing the
    // diagonal from k to k + 2.
    b.indices.insert(b.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
}

void FrameDrawer::softwareCopy(const DrawTexture& t, const SDL_Rect* src, const SDL_FRect& dst) {
    // Wholly outside the clip (a panel waiting off screen): SDL would still make its scaled copy.
    if (dst.x >= float(clip_.x + clip_.w) || dst.y >= float(clip_.y + clip_.h) ||
        dst.x + dst.w <= float(clip_.x) || dst.y + dst.h <= float(clip_.y))
        return;
    // No source rectangle means the whole texture.
    int sw = src ? src->w : t.w, sh = src ? src->h : t.h;
    if (std::abs(dst.w - sw) <= 1.0f && std::abs(dst.h - sh) <= 1.0f) {
        // Within a pixel of the source's size: copy pixel for pixel, never a scaled copy
        // (seven times slower) for a rounding difference.
        SDL_Rect exact{int(std::lround(dst.x + (dst.w - sw) / 2)),
                       int(std::lround(dst.y + (dst.h - sh) / 2)), sw, sh};
        if (target_.pixels && t.pixels) {
            // Straight into the target's pixels, after what SDL still has queued.
            SDL_RenderFlush(renderer_);
            IntRect from = src ? IntRect{src->x, src->y, src->w, src->h} : IntRect{0, 0, t.w, t.h};
            blendOver(target_, *t.pixels, from, exact.x, exact.y, clip_, t.opaque);
            return;
        }
        SDL_RenderCopy(renderer_, t.texture, src, &exact);
    } else if (target_.pixels && t.pixels && uniform(*t.pixels)) {
        // A plain panel stretched over much of the screen: one colour laid over its rectangle.
        SDL_RenderFlush(renderer_);
        // Both ends are rounded and the width taken between them, so panels that share an edge
        // meet without a gap. A left edge of 10.4 and a width of 20.3 cover columns 10 to 30. The
        // source rectangle does not matter here, as every part has the same colour.
        const int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
        fillOver(
            target_,
            {x0, y0, int(std::lround(dst.x + dst.w)) - x0, int(std::lround(dst.y + dst.h)) - y0},
            clip_, t.pixels->argb.front());
    } else {
        SDL_RenderCopyF(renderer_, t.texture, src, &dst);
    }
}

// The tint is rounded to bytes before it becomes the key, so tints that differ by less than a byte
// step can share one copy. Red is in the top byte and alpha in the lowest: (1, 0.5, 0, 1) gives
// 0xFF8000FF.
DrawTexture FrameDrawer::softwareTinted(const DrawTexture& tex, Color tint) {
    SDL_Color c = toSdl(tint);
    uint32_t rgba = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
    return tints_.tinted(tex, rgba);
}

// Sends the waiting triangles and empties the lists; with nothing waiting it draws nothing, so
// extra calls cost little. The batch keeps its texture, and more quads of the same one can follow
// directly.
void FrameDrawer::flush() {
    Batch& b = *batch_;
    if (!b.indices.empty() && !b.texture && target_.pixels) {
        // Untextured triangles (the trails) are filled straight into the target's pixels.
        SDL_RenderFlush(renderer_);
        b.corners.clear();
        for (const SDL_Vertex& v : b.vertices)
            b.corners.push_back(
                {v.position.x, v.position.y, v.color.r, v.color.g, v.color.b, v.color.a});
        fillTriangles(target_, clip_, b.corners.data(), int(b.corners.size()), b.indices.data(),
                      int(b.indices.size()));
        ++stats_.batches;
    } else if (!b.indices.empty()) {
        // Untextured triangles blend by the renderer's draw mode, which the background fill
        // leaves at "none" when a backdrop covers the picture: a trail's fade needs the blend.
        if (!b.texture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        if (b.texture) {
            // The tint travels in the vertex colours. Anything a partly filled image left on the
            // texture would be multiplied in a second time.
            SDL_SetTextureColorMod(b.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(b.texture, 255);
        }
        SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), int(b.vertices.size()),
                           b.indices.data(), int(b.indices.size()));
        ++stats_.batches;
    }
    b.vertices.clear();
    b.indices.clear();
}

}  // namespace gf::sdl
