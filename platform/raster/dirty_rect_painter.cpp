/*
 * Draws are recorded into a list instead of being painted, and finish() compares that list with
 * the one the target already shows. Draws without an equal partner in the other list mark their
 * areas, and the new list is replayed, limited to those areas, over the pixels the last frame
 * left. A new target or frame size, or too large a changed area, makes the whole list be replayed.
 * The order is setTarget, beginFrame, the draws, finish; a draw outside a frame is painted at once
 * and ends the shown list's validity.
 */
#include "platform/raster/dirty_rect_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf::raster {

namespace {

// Pixels a draw may reach past its geometry: sampling reads a texel round a placement, and
// edges are rounded to whole pixels.
constexpr int kMargin = 2;

// Rectangles that only touch, such as x 0 to 10 and x 10 to 15, give the empty rectangle and not
// one with a zero or negative side, so areas and later intersections stay sound.
IntRect intersect(IntRect a, IntRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? IntRect{x0, y0, x1 - x0, y1 - y0} : IntRect{};
}

// Edges are half open, so neighbours sharing an edge do not overlap. An empty rectangle at 0, 0
// overlaps nothing that starts at 0 or beyond, which is how a draw clipped to nothing drops out of
// a partial redraw.
bool overlaps(IntRect a, IntRect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The pixels round a box of floats, widened by the margin; nothing for a box that is not made
// of finite numbers of a sane size.
IntRect around(float x0, float y0, float x1, float y1) {
    constexpr float kFar = 1e7f;
    // The test is written as a negated "all in range" because a comparison with NaN is false, so
    // NaN lands in the empty return too. It also keeps the casts to int below in range.
    if (!(x0 > -kFar && y0 > -kFar && x1 < kFar && y1 < kFar && x1 >= x0 && y1 >= y0)) return {};
    // Floor on the near edge and ceil on the far one keep partly covered pixels: 10.3 to 20.6
    // becomes 10 to 21, and with the margin 8 to 23, a width of 15.
    const int ix0 = int(std::floor(x0)) - kMargin, iy0 = int(std::floor(y0)) - kMargin;
    const int ix1 = int(std::ceil(x1)) + kMargin, iy1 = int(std::ceil(y1)) + kMargin;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

IntRect around(FRect r) {
    return around(r.x, r.y, r.x + r.w, r.y + r.h);
}

// A float's bits (std::bit_cast is missing from the page's library).
inline uint32_t bitsOf(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

inline uint64_t mix(uint64_t h, uint64_t v) {
    // The running hash is stirred into itself with each value, so the same values in another order
    // give another hash. A collision does no harm to the picture, as same() compares the fields
    // afterwards.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}
inline uint64_t mix(uint64_t h, float v) {
    return mix(h, uint64_t(bitsOf(v)));
}
inline uint64_t mix(uint64_t h, IntRect r) {
    // Each pair of ints is packed into one 64-bit word. The cast to uint32_t matters for negative
    // numbers: a y of -1 widened with its sign would overwrite the half that holds x.
    return mix(mix(h, uint64_t(uint32_t(r.x)) << 32 | uint32_t(r.y)),
               uint64_t(uint32_t(r.w)) << 32 | uint32_t(r.h));
}

uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        // Copied out with memcpy since the data need not be aligned for a 64-bit read.
        std::memcpy(&v, p + i, 8);
        h = mix(h, v);
    }
    // The tail is padded with zeros and mixed in even when nothing is left: 12 bytes take one full
    // word and a tail of 4, 16 bytes take two words and a zero.
    uint64_t rest = 0;
    std::memcpy(&rest, p + i, n - i);
    return mix(h, rest);
}

bool sameBits(float a, float b) {
    // Comparing bits agrees with the hash, which is made from bits: a NaN equals an identical NaN,
    // while 0.0 and -0.0 count as different and at worst cost a redraw.
    return bitsOf(a) == bitsOf(b);
}
bool sameRect(IntRect a, IntRect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool sameRect(FRect a, FRect b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.w, b.w) && sameBits(a.h, b.h);
}
bool sameColor(Color a, Color b) {
    return sameBits(a.r, b.r) && sameBits(a.g, b.g) && sameBits(a.b, b.b) && sameBits(a.a, b.a);
}
bool sameTarget(const PixelTarget& a, const PixelTarget& b) {
    return a.pixels == b.pixels && a.w == b.w && a.h == b.h && a.pitch == b.pitch;
}

}  // namespace

// Call this before beginFrame, which copies the target into the frame's list; finish() compares
// that copy with the shown list's to tell whether the old pixels can be built on.
void DirtyRectPainter::setTarget(const PixelTarget& target) {
    target_ = target;
    pixels_->setTarget(target);
}

void DirtyRectPainter::beginFrame(int w, int h) {
    next_.ops.clear();
    next_.vertices.clear();
    next_.indices.clear();
    next_.target = target_;
    next_.w = w;
    next_.h = h;
    clip_ = {0, 0, w, h};
    inFrame_ = true;
}

void DirtyRectPainter::setClip(IntRect clip) {
    clip_ = clip;
    // Within a frame the clip is only remembered, and add() stores it in each draw; the pixel
    // painter gets it when the draw is replayed.
    if (!inFrame_) pixels_->setClip(clip);
}

// For triangles the corners and indices must already be at the end of next_, because the hash
// reads them from there.
void DirtyRectPainter::add(Op op, IntRect bounds) {
    op.clip = clip_;
    // The bounds have to cover every pixel the draw can write. Too large only costs time; too
    // small would leave stale pixels behind in a partial redraw.
    op.bounds = intersect(intersect(bounds, clip_), {0, 0, target_.w, target_.h});
    // The hash takes in what decides the draw's pixels. Bounds are left out because they follow
    // from the rest, and vertexAt and indexAt because they shift whenever an earlier ribbon in the
    // list grows or shrinks.
    uint64_t h = mix(uint64_t(op.kind) + 1, op.clip);
    h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(op.img.pixels.get())));
    h = mix(mix(h, uint64_t(op.img.w) << 32 | uint32_t(op.img.h)), uint64_t(op.flip));
    h = mix(mix(mix(h, op.src), op.rect.x), op.rect.y);
    h = mix(mix(mix(mix(h, op.rect.w), op.rect.h), op.center.x), op.center.y);
    h = mix(mix(mix(mix(h, op.size.x), op.size.y), op.degrees), op.fraction);
    h = mix(mix(mix(mix(h, op.color.r), op.color.g), op.color.b), op.color.a);
    if (op.kind == Kind::Triangles) {
        h = hashBytes(h, next_.vertices.data() + op.vertexAt, op.vertexCount * sizeof(ColorVertex));
        h = hashBytes(h, next_.indices.data() + op.indexAt, op.indexCount * sizeof(int));
    }
    op.hash = h;
    if (inFrame_) {
        next_.ops.push_back(std::move(op));
        return;
    }
    // Drawn outside a frame: straight into the target, which then no longer holds the list.
    List one;
    // The geometry moves into the one-draw list together with the draw, since its offsets refer to
    // those arrays.
    one.ops.push_back(std::move(op));
    one.vertices.swap(next_.vertices);
    one.indices.swap(next_.indices);
    replay(one.ops.front(), one);
    next_.vertices.clear();
    next_.indices.clear();
    invalidate();
}

void DirtyRectPainter::fill(FRect rect, Color color) {
    // A draw whose alpha comes to 0 is not recorded, so moving or recolouring an invisible one
    // marks nothing as changed.
    if (!target_.pixels || toByte(color.a) == 0) return;
    Op op;
    op.kind = Kind::Fill;
    op.rect = rect;
    op.color = color;
    // Both edges are rounded and the width is their difference. For x 10.4 and width 5.2 the edges
    // are 10 and 16, so 6 pixels; rounding the width by itself would give 5 and miss the last
    // column.
    const int x0 = int(std::lround(rect.x)), y0 = int(std::lround(rect.y));
    add(std::move(op),
        {x0, y0, int(std::lround(rect.x + rect.w)) - x0, int(std::lround(rect.y + rect.h)) - y0});
}

void DirtyRectPainter::image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
                             Color tint) {
    if (!img || !target_.pixels || toByte(tint.a) == 0) return;
    Op op;
    op.kind = Kind::Image;
    op.img = img;
    op.center = center;
    op.size = size;
    op.degrees = degrees;
    op.flip = flip;
    op.color = tint;
    const float rad = degrees * 0.0174532925f;
    const float c = std::cos(rad), s = std::sin(rad);
    if (std::abs(std::fmod(degrees, 360.0f)) < 0.01f && !flip) {
        // Not turned: the picture's box.
        const float hw = std::abs(size.x) / 2, hh = std::abs(size.y) / 2;
        add(std::move(op), around(center.x - hw, center.y - hh, center.x + hw, center.y + hh));
        return;
    }
    // A turn writes only round the inked part (a ring piece is a strip of its square): that
    // part's box, a texel wider all round for the sample's reach, turned about the centre.
    const IntRect ink = img.inked.w > 0 ? img.inked : IntRect{0, 0, img.w, img.h};
    // Scale from the picture's texels to target pixels; the max keeps a picture without width or
    // height from dividing by zero.
    const float kx = size.x / float(std::max(1, img.w)), ky = size.y / float(std::max(1, img.h));
    // Example: a 100 by 100 picture drawn at 200 by 200 with ink at x 10, width 30. Widened by a
    // texel it starts at 9, so u runs from (9 - 50) * 2 = -82 to (41 - 50) * 2 = -18. Flipped, the
    // ink starts at 60 and u runs from 18 to 82, the mirror image.
    const float ix0 = float(flip ? img.w - ink.x - ink.w : ink.x) - 1, iy0 = float(ink.y) - 1;
    const float u0 = (ix0 - float(img.w) / 2) * kx,
                u1 = (ix0 + float(ink.w + 2) - float(img.w) / 2) * kx;
    const float v0 = (iy0 - float(img.h) / 2) * ky,
                v1 = (iy0 + float(ink.h + 2) - float(img.h) / 2) * ky;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // The box of a turned rectangle is the box of its four turned corners, so taking the least and
    // greatest of these is enough.
    for (float u : {u0, u1})
        for (float v : {v0, v1}) {
            const float x = center.x + u * c - v * s, y = center.y + u * s + v * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    add(std::move(op), around(x0, y0, x1, y1));
}

void DirtyRectPainter::imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) {
    if (!img || !target_.pixels || toByte(tint.a) == 0) return;
    Op op;
    op.kind = Kind::Part;
    op.img = img;
    op.src = src;
    op.rect = dst;
    op.color = tint;
    add(std::move(op), around(dst));
}

void DirtyRectPainter::radial(const DrawImage& img, FRect dst, float fraction, Color tint) {
    if (!img || !target_.pixels || fraction <= 0 || dst.w < 1 || dst.h < 1) return;
    Op op;
    op.kind = Kind::Radial;
    op.img = img;
    op.rect = dst;
    op.fraction = fraction;
    op.color = tint;
    add(std::move(op), around(dst));
}

void DirtyRectPainter::triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                                 int indexCount) {
    if (!target_.pixels || indexCount < 3 || vertexCount <= 0) return;
    Op op;
    op.kind = Kind::Triangles;
    // Offsets are stored, not pointers, because the arrays may move in memory as later ribbons are
    // appended. The caller's arrays are copied and need not outlive this call.
    op.vertexAt = uint32_t(next_.vertices.size());
    op.vertexCount = uint32_t(vertexCount);
    op.indexAt = uint32_t(next_.indices.size());
    op.indexCount = uint32_t(indexCount);
    next_.vertices.insert(next_.vertices.end(), vertices, vertices + vertexCount);
    next_.indices.insert(next_.indices.end(), indices, indices + indexCount);
    // The box of every corner a triangle is drawn with (corners that are not finite numbers
    // drop their triangle, so they are left out here too).
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < indexCount; ++i) {
        const int v = indices[i];
        if (v < 0 || v >= vertexCount) continue;
        const ColorVertex& c = vertices[v];
        if (!(std::abs(c.x) < 1e6f && std::abs(c.y) < 1e6f)) continue;
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    // If no corner was usable, x0 is still above x1 and around() gives an empty box, so the draw
    // marks and repaints nothing in a partial redraw.
    add(std::move(op), around(x0, y0, x1, y1));
}

// Pictures are compared by the address of their pixels, not their content, so this relies on
// pixels not being altered in place behind the same pointer.
bool DirtyRectPainter::same(const Op& a, const List& la, const Op& b, const List& lb) const {
    if (a.hash != b.hash || a.kind != b.kind || a.flip != b.flip || !sameRect(a.clip, b.clip) ||
        a.img.pixels != b.img.pixels || a.img.w != b.img.w || a.img.h != b.img.h ||
        !sameRect(a.src, b.src) || !sameRect(a.rect, b.rect) || !sameBits(a.center.x, b.center.x) ||
        !sameBits(a.center.y, b.center.y) || !sameBits(a.size.x, b.size.x) ||
        !sameBits(a.size.y, b.size.y) || !sameBits(a.degrees, b.degrees) ||
        !sameBits(a.fraction, b.fraction) || !sameColor(a.color, b.color) ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
        return false;
    if (a.kind != Kind::Triangles) return true;
    // The counts were found equal above, so both reads stay within their own lists; the offsets
    // may differ between the lists.
    return std::memcmp(la.vertices.data() + a.vertexAt, lb.vertices.data() + b.vertexAt,
                       a.vertexCount * sizeof(ColorVertex)) == 0 &&
           std::memcmp(la.indices.data() + a.indexAt, lb.indices.data() + b.indexAt,
                       a.indexCount * sizeof(int)) == 0;
}

void DirtyRectPainter::markChanged(const Op& op, const List& list) {
    if (op.kind != Kind::Triangles) {
        region_.add(op.bounds);
        return;
    }
    // A ribbon across the screen would mark its whole box: each triangle marks its own.
    const ColorVertex* v = list.vertices.data() + op.vertexAt;
    const int* idx = list.indices.data() + op.indexAt;
    // Triangle boxes are made afresh here, so they need the same cut to clip and target that add()
    // gave the draw's bounds.
    const IntRect limit = intersect(op.clip, {0, 0, target_.w, target_.h});
    for (uint32_t i = 0; i + 2 < op.indexCount; i += 3) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        bool ok = true;
        for (uint32_t k = 0; k < 3 && ok; ++k) {
            const int n = idx[i + k];
            // The index is checked before it is used to read a corner. One bad corner leaves out
            // the whole triangle, while the others of the ribbon still mark their boxes.
            ok = n >= 0 && uint32_t(n) < op.vertexCount && std::abs(v[n].x) < 1e6f &&
                 std::abs(v[n].y) < 1e6f;
            if (!ok) break;
            x0 = std::min(x0, v[n].x);
            y0 = std::min(y0, v[n].y);
            x1 = std::max(x1, v[n].x);
            y1 = std::max(y1, v[n].y);
        }
        if (ok) region_.add(intersect(around(x0, y0, x1, y1), limit));
    }
}

void DirtyRectPainter::findChanges() {
    region_.reset(target_.w, target_.h);
    byHash_.clear();
    for (uint32_t i = 0; i < shown_.ops.size(); ++i) byHash_.push_back({shown_.ops[i].hash, i});
    // Sorted by hash and then by index, so equal draws stand together in the order they were
    // drawn.
    std::sort(byHash_.begin(), byHash_.end());
    std::vector<bool>& matched = matched_;
    matched.assign(shown_.ops.size(), false);
    // Each draw matches the first equal draw of the shown list after the last one matched, so
    // the matched draws keep their order in both lists.
    uint32_t after = 0;  // shown draws before this index can no longer match
    for (const Op& op : next_.ops) {
        // Finds the first shown draw with this hash at or after `after`. With A B C shown and A C
        // B drawn, A takes 0, C takes 2, and B, which would need index 3 or more, is marked as
        // changed. Order has to be kept because swapping two overlapping draws changes the pixels.
        auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair{op.hash, after});
        if (it != byHash_.end() && it->first == op.hash &&
            same(op, next_, shown_.ops[it->second], shown_)) {
            matched[it->second] = true;
            after = it->second + 1;
        } else {
            // A hash collision also ends here, without trying further entries: the area is redrawn
            // needlessly but correctly.
            markChanged(op, next_);
        }
    }
    // Shown draws without a partner have gone or moved, and the place they stood in must be
    // repainted to remove them. Something that moved thus marks both its old and its new place.
    for (uint32_t i = 0; i < shown_.ops.size(); ++i)
        if (!matched[i]) markChanged(shown_.ops[i], shown_);
}

void DirtyRectPainter::replay(const Op& op, const List& list) {
    replayInto(*pixels_, op, list);
}

void DirtyRectPainter::replayInto(Painter& p, const Op& op, const List& list) {
    // The clip is set for every draw, as the previous replayed draw may have left another one.
    p.setClip(op.clip);
    switch (op.kind) {
        case Kind::Fill:
            p.fill(op.rect, op.color);
            break;
        case Kind::Image:
            p.image(op.img, op.center, op.size, op.degrees, op.flip, op.color);
            break;
        case Kind::Part:
            p.imagePart(op.img, op.src, op.rect, op.color);
            break;
        case Kind::Radial:
            p.radial(op.img, op.rect, op.fraction, op.color);
            break;
        case Kind::Triangles:
            p.triangles(list.vertices.data() + op.vertexAt, int(op.vertexCount),
                        list.indices.data() + op.indexAt, int(op.indexCount));
            break;
    }
}

void DirtyRectPainter::finish() {
    if (!inFrame_) return;
    inFrame_ = false;
    PixelPainter& p = *pixels_;
    const long all = long(target_.w) * target_.h;
    // A partial redraw builds on the pixels already in the target, so it needs a valid shown list
    // made for the same memory, layout and frame size.
    bool whole = !incremental_ || !shown_.valid || !sameTarget(shown_.target, next_.target) ||
                 shown_.w != next_.w || shown_.h != next_.h;
    if (!whole) {
        findChanges();
        // Past a certain share of the target one full pass is preferred. With a share of 0.5, a
        // 1000 by 800 target is redrawn whole above 400,000 changed pixels.
        whole = region_.area() > long(wholeShare_ * float(all));
    }
    redrawn_.rects.clear();
    // A separate painter for whole frames, when there is one, gets the entire list; otherwise the
    // pixel painter does it below.
    if (whole && whole_) {
        whole_->beginFrame(next_.w, next_.h);
        for (const Op& op : next_.ops) replayInto(*whole_, op, next_);
        whole_->setClip(clip_);
        whole_->finish();
    } else {
        p.beginFrame(next_.w, next_.h);
    }
    if (whole) {
        if (!whole_)
            for (const Op& op : next_.ops) replay(op, next_);
        redrawn_.draws = long(next_.ops.size());
        redrawn_.whole = true;
        redrawn_.bounds = {0, 0, target_.w, target_.h};
        redrawn_.rects.push_back(redrawn_.bounds);
        redrawn_.pixels = all;
    } else {
        const std::vector<IntRect>& rects = region_.rects();
        const IntRect bounds = region_.bounds();
        long draws = 0;
        // Draw by draw in the frame's order, each into every rectangle it reaches: the
        // rectangles do not overlap, so each one sees its draws in order.
        for (const Op& op : next_.ops) {
            // Unchanged draws are replayed too wherever they reach a changed rectangle, since they
            // may lie under or blend over what changed. If nothing changed there are no rectangles
            // and nothing is painted.
            if (!overlaps(op.bounds, bounds)) continue;
            for (const IntRect& r : rects) {
                if (!overlaps(op.bounds, r)) continue;
                // The limit narrows where pixels are written and leaves the draw's own geometry
                // and clip as recorded.
                p.setLimit(r);
                replay(op, next_);
                ++draws;
            }
        }
        p.beginFrame(next_.w, next_.h);  // lifts the limit
        redrawn_.whole = false;
        redrawn_.rects = rects;
        redrawn_.bounds = bounds;
        redrawn_.pixels = region_.area();
        // Counts replays, not list entries: a draw that reaches three rectangles counts three
        // times.
        redrawn_.draws = draws;
        // Called only after a partial redraw, once the limit is lifted and redrawn_ is filled in.
        if (drawnInParts_) drawnInParts_();
    }
    p.setClip(clip_);
    // The new list becomes the one to compare with next time. Swapping hands the old list's
    // storage to next_, so it can be reused once cleared.
    std::swap(shown_, next_);
    shown_.valid = true;
    next_.ops.clear();
    next_.vertices.clear();
    next_.indices.clear();
}

}  // namespace gf::raster
