/*
 * Turns a world into painter draws from back to front: the bars around the picture, the canvases
 * that show in them, the sorted field of sprites, texts, trails and particles, then the other
 * canvases. draw sets the world, screen and view mapping that the other methods read, so those
 * work only while it runs. The mapping is swapped for each canvas and put back. draw begins the
 * painter's frame but does not close it; the caller does that.
 */
#include "platform/raster/frame_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/world.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"

namespace gf::raster {

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kPi = 3.14159265f;

IntRect roundedRect(float x, float y, float w, float h) {
    return {int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h))};
}

IntRect intersect(IntRect a, IntRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? IntRect{x0, y0, x1 - x0, y1 - y0} : IntRect{};
}

FRect toF(IntRect r) {
    return {float(r.x), float(r.y), float(r.w), float(r.h)};
}

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// A ribbon's triangles, kept between frames so that drawing one allocates nothing.
struct FrameDrawer::Ribbon {
    std::vector<ColorVertex> vertices;
    std::vector<int> indices;
    std::vector<Vec2> points;
    std::vector<float> ages;
};

enum class ItemKind { Sprite, Text, Trail, Particles };

// The pointers are raw and used only while drawField runs, so an item must not outlive that call.
struct FrameDrawer::Item {
    int layer = 0, order = 0;
    uint32_t texture = 0;
    uint32_t seq = 0;
    ItemKind kind = ItemKind::Sprite;
    Component* component = nullptr;
    GameObject* object = nullptr;
    // A sprite's place and image, looked up once for the sort and drawn with.
    Affine m;
    DrawImage tex;
};

// text may be null: world texts and labels are then left out.
FrameDrawer::FrameDrawer(Painter& painter, TextSource* text, SpriteImages::Options spriteOptions)
    : painter_(&painter),
      sprites_(spriteOptions),
      text_(text),
      ribbon_(std::make_unique<Ribbon>()) {}

// Defined here because Ribbon is a complete type at this point, which its owner needs to delete
// it.
FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::endFrame() {
    sprites_.endFrame();
    if (text_) text_->endFrame();
    painter_->endFrame();
}

// Logs through world_, so it may be called only while draw has that set. Each message comes once
// for a name, not every frame.
DrawImage FrameDrawer::sprite(const std::string& name, int w, int h) {
    DrawImage t = sprites_.get(name, w, h);
    if (!t && !reportedSprites_.count(name)) {
        reportedSprites_.insert(name);
        world_->log().error("render: no sprite named '" + name + "' in the art catalogue");
    } else if (t && !SpriteImages::keepable(w, h) && w > 0 && h > 0 && !oversized_.count(name)) {
        oversized_.insert(name);
        world_->log().debug("render: sprite '" + name + "' is asked for at " + std::to_string(w) +
                            " x " + std::to_string(h) +
                            ", larger than is kept; the part on screen is scaled once from its " +
                            std::to_string(t.w) + " x " + std::to_string(t.h) +
                            " image and kept while it shows");
    }
    return t;
}

void FrameDrawer::draw(World& world, Vec2 screen, bool worldHidden) {
    stats_ = {};
    world_ = &world;
    screen_ = screen;
    mapping_ = ViewMapping::of(world, screen);
    // The catalogue is drawn again for a new window size once the size has stood still for a
    // moment (dragging a window's edge would redraw it every frame).
    const float scale = spriteScale(mapping_);
    // The first draw loads at once. Later a difference of up to 1 percent keeps the images: 2.01
    // wanted against 2.0 loaded is 0.005 off.
    if (sprites_.scale() <= 0) {
        sprites_.load(scale);
    } else if (std::abs(scale / sprites_.scale() - 1) > 0.01f) {
        // Counts draws in a row that ask for the same new scale; another scale starts again from
        // 0. Until then the old images serve.
        settledDraws_ = scale == pendingScale_ ? settledDraws_ + 1 : 0;
        pendingScale_ = scale;
        if (settledDraws_ >= kSettleDraws) sprites_.load(scale);
    }

    Painter& p = *painter_;
    const int sw = int(screen.x), sh = int(screen.y);
    p.beginFrame(sw, sh);
    if (worldHidden) {
        setClip({0, 0, sw, sh});
        world_ = nullptr;
        return;
    }
    const PixelRect& pic = mapping_.picture();
    // The picture counts y from the bottom, the target from the top: on a screen 600 high, a
    // picture at y 20 and 500 high starts at row 80.
    const IntRect clip = roundedRect(pic.x, screen.y - pic.y - pic.h, pic.w, pic.h);
    // Black bars around the picture, the camera's background inside it: every pixel once.
    const IntRect bars[4] = {{0, 0, sw, clip.y},
                             {0, clip.y + clip.h, sw, sh - clip.y - clip.h},
                             {0, clip.y, clip.x, clip.h},
                             {clip.x + clip.w, clip.y, sw - clip.x - clip.w, clip.h}};
    p.setClip({0, 0, sw, sh});
    // The side bars span only the picture's height, so no corner is filled twice. A picture 600
    // wide at x 100, as high as an 800 by 600 screen, leaves two bars of 100 by 600 and two empty
    // ones.
    for (const IntRect& bar : bars)
        if (bar.w > 0 && bar.h > 0) p.fill(toF(bar), {0, 0, 0, 1});
    Color bg = Camera().background;
    if (const Camera* cam = mainCamera(world)) bg = cam->background;

    // The backgrounds behind the picture show in the bars only, inside the fitted screen's
    // frame: each bar is clipped on its own.
    const PixelRect& fr = mapping_.frame();
    const IntRect frame = roundedRect(fr.x, screen.y - fr.y - fr.h, fr.w, fr.h);
    for (const IntRect& whole : bars)
        if (IntRect bar = intersect(whole, frame); bar.w > 0 && bar.h > 0) {
            setClip(bar);
            drawCanvases(world, true);
        }
    setClip(clip);
    drawField(world, bg, clip);
    const PixelRect ui = mapping_.interfaceArea();
    setClip(roundedRect(ui.x, screen.y - ui.y - ui.h, ui.w, ui.h));
    drawCanvases(world, false);
    setClip({0, 0, sw, sh});
    stats_.batches = p.submissions();
    world_ = nullptr;
}

void FrameDrawer::setClip(IntRect clip) {
    clip_ = clip;
    painter_->setClip(clip);
}

// ------------------------------------------------------------------------------------ field

void FrameDrawer::fillBackground(Color bg, const IntRect& clip) {
    // A camera colour with alpha below 1 would let the target's earlier pixels show through.
    bg.a = 1;
    painter_->fill(toF(clip), bg);
}

// Tells whether the background fill can be left out. A see-through tint, a turned or mirrored
// sprite or an image with a clear pixel gives false, which costs one fill more.
bool FrameDrawer::coversPicture(const Item& item, const IntRect& clip) {
    if (item.kind != ItemKind::Sprite) return false;
    auto* s = static_cast<SpriteRenderer*>(item.component);
    const Affine& m = item.m;
    if (s->color.a < 1 || std::abs(m.b) > 1e-6f || std::abs(m.c) > 1e-6f || m.a <= 0 || m.d <= 0)
        return false;
    const float ppu = mapping_.pixelsPerUnit();
    Vec2 size{m.a * s->size.x * ppu, m.d * s->size.y * ppu};
    Vec2 c = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    // Half a pixel of play is allowed at each edge. For a picture 800 wide from x 0, a sprite 799
    // wide centred on 400 spans 0.5 to 799.5 and passes; one 798 wide does not.
    if (c.x - size.x / 2 > clip.x + 0.5f || c.y - size.y / 2 > clip.y + 0.5f ||
        c.x + size.x / 2 < clip.x + clip.w - 0.5f || c.y + size.y / 2 < clip.y + clip.h - 0.5f)
        return false;
    return sprite(s->sprite, int(std::lround(size.x)), int(std::lround(size.y))).opaque;
}

// Gathers four kinds of component into one list, so that layer and order decide what lies over
// what across all of them.
void FrameDrawer::drawField(World& world, Color background, const IntRect& clip) {
    std::vector<Item> items;
    uint32_t seq = 0;
    for (SpriteRenderer* s : world.all<SpriteRenderer>())
        if (s->isActiveAndEnabled() && s->color.a > 0)
            items.push_back({s->sortingLayer,
                             s->order,
                             0,
                             seq++,
                             ItemKind::Sprite,
                             s,
                             s->object().get(),
                             {},
                             {}});
    // The key 1 << 30 puts texts after sprites with smaller ids where layer and order are equal;
    // trails and particles use 0 and come before them.
    for (WorldText* t : world.all<WorldText>())
        if (t->isActiveAndEnabled() && !t->text.empty())
            items.push_back({t->sortingLayer,
                             t->order,
                             1u << 30,
                             seq++,
                             ItemKind::Text,
                             t,
                             t->object().get(),
                             {},
                             {}});
    for (TrailRenderer* t : world.all<TrailRenderer>())
        if (t->isActiveAndEnabled() && !t->points.empty())
            items.push_back({t->sortingLayer,
                             t->order,
                             0,
                             seq++,
                             ItemKind::Trail,
                             t,
                             t->object().get(),
                             {},
                             {}});
    for (ParticleSystem* p : world.all<ParticleSystem>())
        if (p->isActiveAndEnabled() && p->plays > 0 && world.time() - p->playedAt < p->lifetime)
            items.push_back({p->sortingLayer,
                             p->order,
                             0,
                             seq++,
                             ItemKind::Particles,
                             p,
                             p->object().get(),
                             {},
                             {}});

    // Sprites are grouped by texture inside equal layer and order: look their textures up now.
    for (Item& it : items) {
        if (it.kind != ItemKind::Sprite) continue;
        auto* s = static_cast<SpriteRenderer*>(it.component);
        const Affine& m = it.m = it.object->localToWorld();
        // The length of a transformed axis is its scale, whatever the turn: a quarter turn at
        // scale 2 has a 0 and b 2, so 2. drawSprite repeats this sum and must agree with it.
        float w = std::hypot(m.a, m.b) * s->size.x * mapping_.pixelsPerUnit();
        float h = std::hypot(m.c, m.d) * s->size.y * mapping_.pixelsPerUnit();
        it.tex = sprite(s->sprite, int(std::lround(w)), int(std::lround(h)));
        it.texture = it.tex.id;
    }
    // std::sort may reorder equal items, so seq settles every tie. Otherwise overlapping items
    // could change places between frames, and DirtyRectPainter, which matches draws in order,
    // would draw them again. Ids 7, 3, 7 are drawn as 3, 7, 7.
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
    const Affine& m = item.m;
    const float ppu = mapping_.pixelsPerUnit();
    Vec2 size{std::hypot(m.a, m.b) * s->size.x * ppu, std::hypot(m.c, m.d) * s->size.y * ppu};
    // Below half a pixel, a side would round to an image of 0 pixels.
    if (size.x < 0.5f || size.y < 0.5f) return;
    Vec2 center = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    // More than half the diagonal, so a sprite is skipped only when it is off screen at any angle:
    // 100 by 40 gives 105 against about 54.
    float reach = (size.x + size.y) * 0.75f;
    if (center.x + reach < 0 || center.y + reach < 0 || center.x - reach > screen_.x ||
        center.y - reach > screen_.y)
        return;
    // The image the sort looked up for this size (asked again in the same frame, the catalogue
    // would give the same one).
    const DrawImage& tex = item.tex;
    if (!tex) return;
    float degrees = -std::atan2(m.b, m.a) * kRadToDeg;  // world turns counter-clockwise, y up
    // A negative determinant means mirrored. The angle comes from the x axis alone, so a mirror in
    // x, with a -1 and d 1, becomes a half turn together with a flip.
    bool flip = m.a * m.d - m.b * m.c < 0;
    quad(tex, center, size, degrees, flip, s->color);
    ++stats_.sprites;
}

void FrameDrawer::drawWorldText(const Item& item) {
    auto* t = static_cast<WorldText*>(item.component);
    const Affine m = item.object->localToWorld();
    // The text is made at its final pixel size and drawn at the image's own size, so it is not
    // scaled again. The object's turn is not applied.
    float px = t->size * std::hypot(m.c, m.d) * mapping_.pixelsPerUnit();
    DrawImage tex = text_ ? text_->text(t->text, int(std::lround(px)), false) : DrawImage{};
    if (!tex) return;
    Vec2 center = toTarget(mapping_.worldToScreen({m.tx, m.ty}));
    quad(tex, center, {float(tex.w), float(tex.h)}, 0, false, t->color);
    ++stats_.texts;
}

void FrameDrawer::drawTrail(const Item& item, double now) {
    auto* t = static_cast<TrailRenderer*>(item.component);
    Ribbon& r = *ribbon_;
    r.points.clear();
    r.ages.clear();  // 0 newest .. 1 oldest
    for (const auto& p : t->points) {
        r.points.push_back(p.position);
        // With no time set, every recorded point counts as oldest, which also avoids dividing by
        // zero.
        r.ages.push_back(t->time > 0 ? std::clamp(float((now - p.born) / t->time), 0.0f, 1.0f) : 1);
    }
    // The ribbon runs up to the object itself, not just to the last recorded point.
    Vec2 head = item.object->worldPosition().xy();
    // A head on top of the last point would add a segment without length, and so without a
    // direction.
    if (r.points.empty() || (head - r.points.back()).length() > 1e-4f) {
        r.points.push_back(head);
        r.ages.push_back(0);
    }
    const size_t n = r.points.size();
    if (n < 2) return;
    r.vertices.clear();
    r.indices.clear();
    const float ppu = mapping_.pixelsPerUnit();
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs between its two neighbours, so the ribbon bends evenly; an
        // end point stands in for the neighbour it lacks.
        Vec2 prev = r.points[i > 0 ? i - 1 : i], next = r.points[i + 1 < n ? i + 1 : i];
        Vec2 dir = (next - prev).normalized();
        Vec2 normal{-dir.y, dir.x};
        // Start values belong to the object's end, end values to the oldest point: widths 0.4 to 0
        // at age 0.25 give 0.3, at 100 pixels a unit 15 to each side.
        float width = t->startWidth + (t->endWidth - t->startWidth) * r.ages[i];
        Color c = lerp(t->startColor, t->endColor, r.ages[i]);
        const uint8_t cr = toByte(c.r), cg = toByte(c.g), cb = toByte(c.b), ca = toByte(c.a);
        Vec2 p = toTarget(mapping_.worldToScreen(r.points[i]));
        Vec2 off = Vec2{normal.x, -normal.y} * (width * 0.5f * ppu);
        r.vertices.push_back({p.x + off.x, p.y + off.y, cr, cg, cb, ca});
        r.vertices.push_back({p.x - off.x, p.y - off.y, cr, cg, cb, ca});
        if (i > 0) {
            // First corner of the previous point's pair. At the second point k is 0, and triangles
            // 0 1 2 and 1 3 2 share the edge between 1 and 2.
            int k = int(r.vertices.size()) - 4;
            r.indices.insert(r.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    painter_->triangles(r.vertices.data(), int(r.vertices.size()), r.indices.data(),
                        int(r.indices.size()));
    ++stats_.trails;
}

void FrameDrawer::drawParticles(const Item& item, double now) {
    auto* p = static_cast<ParticleSystem*>(item.component);
    float age = float(now - p->playedAt);
    // drawField also lists a burst whose play time is still ahead; it is dropped here.
    if (age < 0 || p->lifetime <= 0) return;
    float life = std::clamp(age / p->lifetime, 0.0f, 1.0f);
    // Each particle flies out on its own heading and slows down; it shrinks and fades.
    float travel = age * (1.0f - 0.5f * life);
    // Halfway through a lifetime of 2, travel is 0.75 and the size 0.7 of the full; at the end
    // they are 1 and 0.4.
    float px = p->size * (1.0f - 0.6f * life) * mapping_.pixelsPerUnit();
    if (px < 0.5f) return;
    DrawImage tex = sprite("particle", int(std::lround(px)), int(std::lround(px)));
    if (!tex) return;
    Color c = p->startColor;
    c.a *= 1.0f - life;
    for (int i = 0; i < p->count; ++i) {
        // Heading and speed come from the seed and index alone, so a particle keeps its path from
        // frame to frame with nothing stored for it.
        uint32_t h = mix32(p->seed * 0x9e3779b9U + uint32_t(i) * 0x85ebca6bU + 1);
        float angle = unitOf(h) * 2 * kPi;
        float speed = p->speed * (0.35f + 0.65f * unitOf(mix32(h)));
        Vec2 w = p->origin + Vec2{std::cos(angle), std::sin(angle)} * (speed * travel);
        quad(tex, toTarget(mapping_.worldToScreen(w)), {px, px}, 0, false, c);
    }
    stats_.particles += p->count;
}

// ------------------------------------------------------------------------------------ canvas

void FrameDrawer::drawCanvases(World& world, bool behindField) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.all<Canvas>()) {
        if (!c->isActiveAndEnabled() || (c->sortingOrder < 0) != behindField) continue;
        bool nested = false;
        // A canvas below another is reached through that one's tree; as a root too it would be
        // drawn twice.
        for (Obj p = c->object().get()->parent(); p.alive(); p = p.get()->parent())
            if (p.find<Canvas>()) nested = true;
        if (!nested) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots) {
        // The canvas's own reference size spans the picture.
        ViewMapping::View view;
        if (const Camera* cam = mainCamera(world)) {
            view.center = cam->worldCenter();
            view.orthographicSize = cam->orthographicSize;
            view.viewport = cam->viewport;
            view.viewportScreen = cam->viewportScreen;
        }
        view.canvasSize = c->referenceSize;
        ViewMapping saved = mapping_;
        // drawImage and drawLabel read mapping_. It must be put back afterwards, as the field is
        // drawn after the canvases behind it and needs the camera's own.
        mapping_ = ViewMapping(screen_, view);
        drawCanvasTree(*c->object().get(), 1.0f);
        mapping_ = saved;
    }
}

// Draws a node before its children, so they lie on top. Alpha multiplies down the tree, 0.5 inside
// 0.5 giving 0.25, and at 0 the whole branch is skipped.
void FrameDrawer::drawCanvasTree(GameObject& g, float alpha) {
    if (!g.activeSelf()) return;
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
// Without a RectTransform the rectangle is a point: an image there has no size and is not drawn,
// while a label is still placed by it.
RectTransform::Rect canvasRectOf(GameObject& g) {
    if (auto* rt = g.get<RectTransform>()) return rt->canvasRect();
    Vec2 p = g.worldPosition().xy();
    return {p, p};
}
}  // namespace

void FrameDrawer::drawImage(GameObject& g, float alpha) {
    auto* img = g.get<Image>();
    RectTransform::Rect r = canvasRectOf(g);
    Vec2 lo = toTarget(mapping_.canvasToScreen(r.min)),
         hi = toTarget(mapping_.canvasToScreen(r.max));
    float x = lo.x, y = hi.y, w = hi.x - lo.x, h = lo.y - hi.y;  // target rect, y down
    if (w < 0.5f || h < 0.5f || img->color.a * alpha <= 0) return;
    DrawImage tex = sprite(img->sprite, int(std::lround(w)), int(std::lround(h)));
    if (!tex) return;
    float f = std::clamp(img->fillAmount, 0.0f, 1.0f);
    Color tint = img->color;
    tint.a *= alpha;
    ++stats_.canvasItems;
    Vec2 center{x + w / 2, y + h / 2};
    // Used by the simple fill alone; the part and radial draws take no angle.
    float degrees = -g.worldRotation();
    switch (img->fill) {
        case Image::Fill::Simple:
            quad(tex, center, {w, h}, degrees, false, tint);
            return;
        case Image::Fill::Horizontal:
        case Image::Fill::Vertical: {
            if (f <= 0) return;
            // src is in the image's own pixels, dst in the target's, as the two sizes can differ.
            // A vertical fill of 0.25, image 80 high, place at y 100 and 40 high, takes 20 rows
            // from row 60 and draws them at y 130, 10 high.
            bool horiz = img->fill == Image::Fill::Horizontal;
            // Horizontal fills from the left edge, vertical from the bottom edge.
            IntRect src = horiz ? IntRect{0, 0, int(std::lround(float(tex.w) * f)), tex.h}
                                : IntRect{0, int(std::lround(float(tex.h) * (1 - f))), tex.w,
                                          int(std::lround(float(tex.h) * f))};
            FRect dst = horiz ? FRect{x, y, w * f, h} : FRect{x, y + h * (1 - f), w, h * f};
            painter_->imagePart(tex, src, dst, tint);
            return;
        }
        case Image::Fill::Radial: {
            if (f <= 0) return;
            painter_->radial(tex, {x, y, w, h}, f, tint);
            return;
        }
    }
}

void FrameDrawer::drawLabel(GameObject& g, float alpha) {
    auto* label = g.get<TextLabel>();
    if (label->text.empty() || label->color.a * alpha <= 0) return;
    RectTransform::Rect r = canvasRectOf(g);
    float px = label->fontSize * g.lossyScale().y * mapping_.pixelsPerCanvasUnit();
    DrawImage tex =
        text_ ? text_->text(label->text, int(std::lround(px)), label->bold) : DrawImage{};
    if (!tex) return;
    Vec2 lo = toTarget(mapping_.canvasToScreen(r.min)),
         hi = toTarget(mapping_.canvasToScreen(r.max));
    float cx = (lo.x + hi.x) / 2;
    // An image is placed by its centre, so a left edge at 100 and text 60 wide give 130. Text
    // wider than its rectangle runs past it.
    if (label->align == TextLabel::Align::Left) cx = lo.x + tex.w / 2.0f;
    if (label->align == TextLabel::Align::Right) cx = hi.x - tex.w / 2.0f;
    Color tint = label->color;
    tint.a *= alpha;
    quad(tex, {cx, (lo.y + hi.y) / 2}, {float(tex.w), float(tex.h)}, 0, false, tint);
    ++stats_.canvasItems;
}

// ------------------------------------------------------------------------------------ quads

void FrameDrawer::quad(const DrawImage& tex, Vec2 center, Vec2 size, float degrees, bool flip,
                       Color tint) {
    // Whole pictures of the field and the canvases pass through here; fills, parts, radials and
    // ribbons go to the painter directly.
    painter_->image(tex, center, size, degrees, flip, tint);
}

}  // namespace gf::raster
