#include "platform/raster/backdrop_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf::raster {

namespace {

// Bilinear samples and rounded placements reach a pixel or two past a draw's own box.
constexpr int kMargin = 4;

IntRect intersect(IntRect a, IntRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? IntRect{x0, y0, x1 - x0, y1 - y0} : IntRect{};
}

long areaOf(IntRect r) {
    return r.w > 0 && r.h > 0 ? long(r.w) * r.h : 0;
}

// The whole pixels a box touches, grown by `margin`; everything for a box that is not finite.
IntRect around(float x0, float y0, float x1, float y1, int margin) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return {-(1 << 29), -(1 << 29), 1 << 30, 1 << 30};
    const float lo = -(1 << 29), hi = 1 << 29;
    const int ix0 = int(std::clamp(std::floor(std::min(x0, x1)), lo, hi)) - margin;
    const int iy0 = int(std::clamp(std::floor(std::min(y0, y1)), lo, hi)) - margin;
    const int ix1 = int(std::clamp(std::ceil(std::max(x0, x1)), lo, hi)) + margin;
    const int iy1 = int(std::clamp(std::ceil(std::max(y0, y1)), lo, hi)) + margin;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameRect(IntRect a, IntRect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool sameBox(FRect a, FRect b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.w, b.w) && sameBits(a.h, b.h);
}

bool sameColor(Color a, Color b) {
    return sameBits(a.r, b.r) && sameBits(a.g, b.g) && sameBits(a.b, b.b) && sameBits(a.a, b.a);
}

// The same picture: the same pixels (kept alive by the commands that hold them, so an address
// is never another picture's while compared) under the same id.
bool sameImage(const DrawImage& a, const DrawImage& b) {
    return a.pixels == b.pixels && a.id == b.id && a.w == b.w && a.h == b.h &&
           a.opaque == b.opaque && sameRect(a.inked, b.inked);
}

bool sameTarget(const PixelTarget& a, const PixelTarget& b) {
    return a.pixels == b.pixels && a.w == b.w && a.h == b.h && a.pitch == b.pitch;
}

}  // namespace

struct BackdropCache::Command {
    enum class Op : uint8_t { Begin, Clip, Fill, Image, Part, Radial, Triangles };
    Op op = Op::Begin;
    bool flip = false;
    IntRect rect;     // Begin: the frame's size; Clip: the clip; Part: the image's part
    FRect box;        // Fill: the rectangle; Image: centre and size; Part, Radial: where
    float value = 0;  // Image: degrees; Radial: the fraction shown
    Color color;
    DrawImage img;
    PixelTarget target;  // Begin: the pixels drawn into
    IntRect clip;        // the clip in effect, as it was set
    int vertexAt = 0, vertexCount = 0, indexAt = 0, indexCount = 0;
};

struct BackdropCache::Frame {
    std::vector<Command> commands;
    std::vector<ColorVertex> vertices;
    std::vector<int> indices;
    long cut = -1;  // the last layer over the whole screen that lies over another: the backdrop
    void clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
        cut = -1;
    }
};

BackdropCache::BackdropCache(PixelPainter& inner)
    : inner_(&inner), last_(std::make_unique<Frame>()), now_(std::make_unique<Frame>()) {}

BackdropCache::~BackdropCache() = default;

void BackdropCache::setEnabled(bool on) {
    enabled_ = on;
    if (!on) forget();
}

void BackdropCache::forget() {
    keptValid_ = false;
    kept_ = {};
    drawn_ = {};
}

void BackdropCache::beginFrame(int w, int h) {
    closeFrame();  // a frame that was never finished
    now_->clear();
    open_ = true;
    const PixelTarget& target = inner_->target();
    if (!enabled_) {
        mode_ = Mode::Through;
    } else if (keptValid_ && sameTarget(keptTarget_, target)) {
        mode_ = Mode::Matching;
    } else {
        if (keptValid_) forget();
        mode_ = last_->cut >= 0 ? Mode::Watching : Mode::Through;
    }
    Command c;
    c.op = Command::Op::Begin;
    c.rect = {0, 0, w, h};
    c.target = target;
    c.clip = c.rect;
    add(std::move(c));
}

void BackdropCache::setClip(IntRect clip) {
    Command c;
    c.op = Command::Op::Clip;
    c.rect = clip;
    c.clip = clip;
    add(std::move(c));
}

void BackdropCache::fill(FRect rect, Color color) {
    Command c;
    c.op = Command::Op::Fill;
    c.box = rect;
    c.color = color;
    add(std::move(c));
}

void BackdropCache::image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
                          Color tint) {
    Command c;
    c.op = Command::Op::Image;
    c.img = img;
    c.box = {center.x, center.y, size.x, size.y};
    c.value = degrees;
    c.flip = flip;
    c.color = tint;
    add(std::move(c));
}

void BackdropCache::imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) {
    Command c;
    c.op = Command::Op::Part;
    c.img = img;
    c.rect = src;
    c.box = dst;
    c.color = tint;
    add(std::move(c));
}

void BackdropCache::radial(const DrawImage& img, FRect dst, float fraction, Color tint) {
    Command c;
    c.op = Command::Op::Radial;
    c.img = img;
    c.box = dst;
    c.value = fraction;
    c.color = tint;
    add(std::move(c));
}

void BackdropCache::triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                              int indexCount) {
    Command c;
    c.op = Command::Op::Triangles;
    add(std::move(c), vertices, vertexCount, indices, indexCount);
}

void BackdropCache::add(Command c, const ColorVertex* vertices, int vertexCount, const int* indices,
                        int indexCount) {
    Frame& f = *now_;
    if (c.op != Command::Op::Begin && c.op != Command::Op::Clip)
        c.clip = f.commands.empty() ? IntRect{} : f.commands.back().clip;
    if (c.op == Command::Op::Triangles) {
        c.vertexAt = int(f.vertices.size());
        c.vertexCount = std::max(vertexCount, 0);
        c.indexAt = int(f.indices.size());
        c.indexCount = std::max(indexCount, 0);
        f.vertices.insert(f.vertices.end(), vertices, vertices + c.vertexCount);
        f.indices.insert(f.indices.end(), indices, indices + c.indexCount);
    }
    f.commands.push_back(std::move(c));
    const size_t i = f.commands.size() - 1;
    switch (mode_) {
        case Mode::Through:
            play(f, i);
            return;
        case Mode::Watching:
            play(f, i);
            if (!sameAsLast(i)) {
                mode_ = Mode::Through;
            } else if (long(i) == last_->cut) {
                keep();
                mode_ = Mode::After;
            }
            return;
        case Mode::Matching:
            if (trustBlindly_ || sameAsLast(i)) {
                if (i + 1 != keptCount_) return;
                if (targetUntouched()) {
                    restore();
                    mode_ = Mode::After;
                    return;
                }
            }
            // Something under the pop-up changed, or the target's pixels are not the ones left
            // there: the frame is drawn whole, from its start.
            ++stats_.invalidated;
            forget();
            for (size_t k = 0; k <= i; ++k) play(f, k);
            mode_ = Mode::Through;
            return;
        case Mode::After:
            play(f, i);
            markDrawn(reach(f, i));
            return;
    }
}

bool BackdropCache::sameAsLast(size_t i) const {
    const Frame& a = *now_;
    const Frame& b = *last_;
    if (i >= a.commands.size() || i >= b.commands.size()) return false;
    const Command& x = a.commands[i];
    const Command& y = b.commands[i];
    if (x.op != y.op || x.flip != y.flip || !sameRect(x.rect, y.rect) || !sameBox(x.box, y.box) ||
        !sameBits(x.value, y.value) || !sameColor(x.color, y.color) || !sameImage(x.img, y.img) ||
        !sameTarget(x.target, y.target) || !sameRect(x.clip, y.clip))
        return false;
    if (x.op != Command::Op::Triangles) return true;
    if (x.vertexCount != y.vertexCount || x.indexCount != y.indexCount) return false;
    static_assert(sizeof(ColorVertex) == 12, "a vertex's bytes hold no padding");
    // (No comparison of empty ranges: an empty list's data may be null.)
    return (x.vertexCount == 0 ||
            std::memcmp(a.vertices.data() + x.vertexAt, b.vertices.data() + y.vertexAt,
                        size_t(x.vertexCount) * sizeof(ColorVertex)) == 0) &&
           (x.indexCount == 0 ||
            std::memcmp(a.indices.data() + x.indexAt, b.indices.data() + y.indexAt,
                        size_t(x.indexCount) * sizeof(int)) == 0);
}

void BackdropCache::play(const Frame& f, size_t i) {
    const Command& c = f.commands[i];
    PixelPainter& p = *inner_;
    switch (c.op) {
        case Command::Op::Begin:
            p.beginFrame(c.rect.w, c.rect.h);
            return;
        case Command::Op::Clip:
            p.setClip(c.rect);
            return;
        case Command::Op::Fill:
            p.fill(c.box, c.color);
            return;
        case Command::Op::Image:
            p.image(c.img, {c.box.x, c.box.y}, {c.box.w, c.box.h}, c.value, c.flip, c.color);
            return;
        case Command::Op::Part:
            p.imagePart(c.img, c.rect, c.box, c.color);
            return;
        case Command::Op::Radial:
            p.radial(c.img, c.box, c.value, c.color);
            return;
        case Command::Op::Triangles:
            p.triangles(f.vertices.data() + c.vertexAt, c.vertexCount, f.indices.data() + c.indexAt,
                        c.indexCount);
            return;
    }
}

// Every pixel command `i` may change: its box (turned, the circle about its centre) with a
// margin, inside its clip and the target.
IntRect BackdropCache::reach(const Frame& f, size_t i) const {
    const Command& c = f.commands[i];
    const PixelTarget& t = inner_->target();
    IntRect r;
    switch (c.op) {
        case Command::Op::Begin:
        case Command::Op::Clip:
            return {};
        case Command::Op::Fill:
        case Command::Op::Part:
        case Command::Op::Radial:
            r = around(c.box.x, c.box.y, c.box.x + c.box.w, c.box.y + c.box.h, kMargin);
            break;
        case Command::Op::Image: {
            // Turned, anywhere on the circle through its corners.
            const bool turned = std::abs(std::fmod(c.value, 360.0f)) >= 0.01f;
            const float hw =
                turned ? 0.5f * std::hypot(c.box.w, c.box.h) : 0.5f * std::abs(c.box.w);
            const float hh = turned ? hw : 0.5f * std::abs(c.box.h);
            r = around(c.box.x - hw, c.box.y - hh, c.box.x + hw, c.box.y + hh, kMargin);
            break;
        }
        case Command::Op::Triangles: {
            if (c.vertexCount <= 0) return {};
            const ColorVertex* v = f.vertices.data() + c.vertexAt;
            float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
            for (int k = 1; k < c.vertexCount; ++k) {
                x0 = std::min(x0, v[k].x);
                y0 = std::min(y0, v[k].y);
                x1 = std::max(x1, v[k].x);
                y1 = std::max(y1, v[k].y);
            }
            r = around(x0, y0, x1, y1, kMargin);
            break;
        }
    }
    return intersect(intersect(r, c.clip), {0, 0, t.w, t.h});
}

void BackdropCache::closeFrame() {
    if (!open_) return;
    open_ = false;
    Frame& f = *now_;
    if (mode_ == Mode::Matching) {
        // The frame ended inside the kept drawing: it had less to draw than that.
        ++stats_.invalidated;
        forget();
        for (size_t k = 0; k < f.commands.size(); ++k) play(f, k);
    }
    mode_ = Mode::Through;
    // The backdrop: the last draw over its whole clip, the clip at least a quarter of the
    // screen, over another such layer whose clip holds at least half of its own (a pop-up's
    // dimmer or panel over a drawn game; not the game's own background, nor the backgrounds of
    // the bars beside a landscape picture, each in a clip of its own).
    const Command* begin = f.commands.empty() ? nullptr : &f.commands.front();
    const PixelTarget& t = inner_->target();
    const long screenArea = begin ? areaOf(intersect(begin->rect, {0, 0, t.w, t.h})) : 0;
    layerClips_.clear();
    for (size_t i = 0; i < f.commands.size() && screenArea > 0; ++i) {
        const Command& c = f.commands[i];
        const IntRect clip = intersect(intersect(c.clip, begin->rect), {0, 0, t.w, t.h});
        if (areaOf(clip) * 4 < screenArea || toByte(c.color.a) == 0) continue;
        FRect box;
        if (c.op == Command::Op::Fill || c.op == Command::Op::Part) {
            box = c.box;
        } else if (c.op == Command::Op::Image && c.img.pixels &&
                   std::abs(std::fmod(c.value, 360.0f)) < 0.01f) {
            box = {c.box.x - c.box.w / 2, c.box.y - c.box.h / 2, c.box.w, c.box.h};
        } else {
            continue;
        }
        if (box.x > float(clip.x) + 0.5f || box.y > float(clip.y) + 0.5f ||
            box.x + box.w < float(clip.x + clip.w) - 0.5f ||
            box.y + box.h < float(clip.y + clip.h) - 0.5f)
            continue;
        for (const IntRect& under : layerClips_)
            if (areaOf(intersect(under, clip)) * 2 >= areaOf(clip)) {
                f.cut = long(i);
                break;
            }
        if (layerClips_.size() < 16) layerClips_.push_back(clip);
    }
    if (keptValid_ && (f.cut < 0 || size_t(f.cut) + 1 != keptCount_)) forget();
    std::swap(last_, now_);
}

void BackdropCache::keep() {
    const PixelTarget& t = inner_->target();
    if (!t.pixels || t.w <= 0 || t.h <= 0) return;
    kept_.resize(size_t(t.w) * t.h);
    for (int y = 0; y < t.h; ++y)
        std::memcpy(kept_.data() + size_t(y) * t.w, t.pixels + size_t(y) * t.pitch,
                    size_t(t.w) * 4);
    keptTarget_ = t;
    keptCount_ = now_->commands.size();
    keptValid_ = true;
    tilesX_ = (t.w + kTileW - 1) / kTileW;
    tilesY_ = (t.h + kTileH - 1) / kTileH;
    drawn_.assign(size_t(tilesX_) * tilesY_, 0);
    ++stats_.backdropsKept;
}

// A surface made anew at the old one's address (a window's framebuffer after a resize to the same
// size) holds other pixels: a grid of samples outside the tiles drawn over must still be the kept
// ones.
bool BackdropCache::targetUntouched() const {
    const PixelTarget& t = inner_->target();
    if (!t.pixels || t.w <= 0 || t.h <= 0 || kept_.size() != size_t(t.w) * t.h) return false;
    constexpr int kSamples = 16;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const int x = (2 * sx + 1) * t.w / (2 * kSamples),
                      y = (2 * sy + 1) * t.h / (2 * kSamples);
            if (drawn_[size_t(y / kTileH) * tilesX_ + x / kTileW]) continue;
            if (t.pixels[size_t(y) * t.pitch + x] != kept_[size_t(y) * t.w + x]) return false;
        }
    return true;
}

void BackdropCache::restore() {
    const Frame& f = *now_;
    const Command& begin = f.commands.front();
    const Command& last = f.commands.back();
    // The painter stands where the kept drawing left it: the frame begun, the clip set.
    inner_->beginFrame(begin.rect.w, begin.rect.h);
    inner_->setClip(last.clip);
    // Each run of drawn-over tiles along a row of tiles, row by row of pixels.
    const PixelTarget& t = inner_->target();
    for (int ty = 0; ty < tilesY_; ++ty) {
        uint8_t* row = drawn_.data() + size_t(ty) * tilesX_;
        for (int tx = 0; tx < tilesX_;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX_ && row[end]) row[end++] = 0;
            const IntRect r = intersect({tx * kTileW, ty * kTileH, (end - tx) * kTileW, kTileH},
                                        {0, 0, t.w, t.h});
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memcpy(t.pixels + size_t(y) * t.pitch + r.x,
                            kept_.data() + size_t(y) * t.w + r.x, size_t(r.w) * 4);
            tx = end;
        }
    }
    ++stats_.framesReused;
}

void BackdropCache::markDrawn(IntRect r) {
    if (r.w <= 0 || r.h <= 0 || drawn_.empty()) return;
    const int tx0 = std::max(r.x / kTileW, 0),
              tx1 = std::min((r.x + r.w - 1) / kTileW, tilesX_ - 1);
    const int ty0 = std::max(r.y / kTileH, 0),
              ty1 = std::min((r.y + r.h - 1) / kTileH, tilesY_ - 1);
    for (int ty = ty0; ty <= ty1; ++ty)
        std::fill_n(drawn_.data() + size_t(ty) * tilesX_ + tx0, std::max(tx1 - tx0 + 1, 0), 1);
}

void BackdropCache::finish() {
    closeFrame();
    inner_->finish();
}

void BackdropCache::endFrame() {
    closeFrame();
    inner_->endFrame();
}

}  // namespace gf::raster
