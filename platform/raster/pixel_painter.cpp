#include "platform/raster/pixel_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster/pixel_order.hpp"

namespace gf::raster {

namespace {

constexpr float kPi = 3.14159265f;

IntRect intersect(IntRect a, IntRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? IntRect{x0, y0, x1 - x0, y1 - y0} : IntRect{};
}

uint32_t rgbaOf(Color c) {
    return uint32_t(toByte(c.r)) << 24 | uint32_t(toByte(c.g)) << 16 | uint32_t(toByte(c.b)) << 8 |
           toByte(c.a);
}

// x * c / 255, rounded, for bytes.
inline uint32_t mul8(uint32_t x, uint32_t c) {
    uint32_t t = x * c + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace

void PixelPainter::beginFrame(int w, int h) {
    submissions_ = 0;
    limited_ = false;
    clip_ = within_ = intersect({0, 0, w, h}, {0, 0, target_.w, target_.h});
}

void PixelPainter::setClip(IntRect clip) {
    clip_ = intersect(clip, {0, 0, target_.w, target_.h});
    within_ = limited_ ? intersect(clip_, limit_) : clip_;
}

void PixelPainter::setLimit(IntRect limit) {
    limit_ = limit;
    limited_ = true;
    within_ = intersect(clip_, limit_);
}

void PixelPainter::fill(FRect r, Color c) {
    if (!target_.pixels) return;
    const uint8_t a = toByte(c.a);
    if (a == 0) return;
    const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    const IntRect rect{x0, y0, int(std::lround(r.x + r.w)) - x0, int(std::lround(r.y + r.h)) - y0};
    const uint32_t argb = packPixel(toByte(c.r), toByte(c.g), toByte(c.b), a);
    if (a == 255) {
        // The first row filled, the others copied from it (the library's copy moves the most
        // bytes a step).
        const IntRect in = intersect(rect, within_);
        if (in.w <= 0 || in.h <= 0) return;
        uint32_t* first = target_.pixels + size_t(in.y) * target_.pitch + in.x;
        std::fill(first, first + in.w, argb);
        for (int y = 1; y < in.h; ++y)
            std::memcpy(first + size_t(y) * target_.pitch, first, size_t(in.w) * 4);
    } else {
        fillOver(target_, rect, within_, argb);
    }
    ++submissions_;
}

DrawImage PixelPainter::tinted(const DrawImage& img, Color tint) {
    return tints_.tinted(img, rgbaOf(tint));
}

void PixelPainter::copy(const DrawImage& t, IntRect src, FRect dst) {
    // Wholly outside the clip (a panel waiting off screen): nothing to make.
    if (dst.x >= float(clip_.x + clip_.w) || dst.y >= float(clip_.y + clip_.h) ||
        dst.x + dst.w <= float(clip_.x) || dst.y + dst.h <= float(clip_.y))
        return;
    if (std::abs(dst.w - float(src.w)) <= 1.0f && std::abs(dst.h - float(src.h)) <= 1.0f) {
        // Within a pixel of the source's size: copied pixel for pixel, never sampled for a
        // rounding difference.
        blendOver(target_, *t.pixels, src, int(std::lround(dst.x + (dst.w - float(src.w)) / 2)),
                  int(std::lround(dst.y + (dst.h - float(src.h)) / 2)), within_, t.opaque);
        return;
    }
    if (uniform(*t.pixels)) {
        // A plain panel stretched over much of the screen: one colour laid over its rectangle.
        const int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
        fillOver(
            target_,
            {x0, y0, int(std::lround(dst.x + dst.w)) - x0, int(std::lround(dst.y + dst.h)) - y0},
            within_, t.pixels->argb.front());
        return;
    }
    // Sampled: only the part of the source that lands inside the clip (and a texel round it),
    // so a picture larger than the screen costs what shows of it.
    const float kx = float(src.w) / dst.w, ky = float(src.h) / dst.h;  // texels per pixel
    auto texel = [&](float px, float d0, float k, int s0) { return float(s0) + (px - d0) * k; };
    int sx0 = int(std::floor(texel(float(clip_.x), dst.x, kx, src.x))) - 1;
    int sy0 = int(std::floor(texel(float(clip_.y), dst.y, ky, src.y))) - 1;
    int sx1 = int(std::ceil(texel(float(clip_.x + clip_.w), dst.x, kx, src.x))) + 1;
    int sy1 = int(std::ceil(texel(float(clip_.y + clip_.h), dst.y, ky, src.y))) + 1;
    sx0 = std::max(sx0, src.x);
    sy0 = std::max(sy0, src.y);
    sx1 = std::min(sx1, src.x + src.w);
    sy1 = std::min(sy1, src.y + src.h);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const IntRect part{sx0, sy0, sx1 - sx0, sy1 - sy0};
    const TurnPlace place{dst.x + float(sx0 - src.x) / kx, dst.y + float(sy0 - src.y) / ky,
                          float(part.w) / kx, float(part.h) / ky};
    scaled_.draw(target_, within_, t, part, place);
}

void PixelPainter::image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
                         Color tint) {
    if (!img || !target_.pixels || toByte(tint.a) == 0) return;
    const FRect dst{center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
    const float turn = std::fmod(degrees, 360.0f);
    ++submissions_;
    if (std::abs(turn) < 0.01f && !flip) {
        // Wholly outside the clip (a panel waiting off screen): nothing of it is drawn, so no
        // tinted copy is made for it. A picture at its own size counts as outside only if its
        // rounded place is too, as the blend below would place it.
        if (dst.x >= float(clip_.x + clip_.w) || dst.y >= float(clip_.y + clip_.h) ||
            dst.x + dst.w <= float(clip_.x) || dst.y + dst.h <= float(clip_.y)) {
            if (std::abs(dst.w - float(img.w)) > 1.0f || std::abs(dst.h - float(img.h)) > 1.0f)
                return;
            const int x = int(std::lround(dst.x + (dst.w - float(img.w)) / 2));
            const int y = int(std::lround(dst.y + (dst.h - float(img.h)) / 2));
            if (x >= clip_.x + clip_.w || y >= clip_.y + clip_.h || x + img.w <= clip_.x ||
                y + img.h <= clip_.y)
                return;
        }
        if (const DrawImage t = tints_.tintedUnlessFading(img, rgbaOf(tint))) {
            copy(t, {0, 0, t.w, t.h}, dst);
        } else if (std::abs(dst.w - float(img.w)) <= 1.0f &&
                   std::abs(dst.h - float(img.h)) <= 1.0f) {
            // A fading picture at its own size: tinted as it is laid, the same pixels as a copy.
            blendOverTinted(target_, *img.pixels, {0, 0, img.w, img.h},
                            int(std::lround(dst.x + (dst.w - float(img.w)) / 2)),
                            int(std::lround(dst.y + (dst.h - float(img.h)) / 2)), within_,
                            rgbaOf(tint));
        } else {
            copy(tinted(img, tint), {0, 0, img.w, img.h}, dst);
        }
        return;
    }
    const DrawImage t = tinted(img, tint);
    // A turned picture stands on the half-pixel grid: its centre on a pixel's centre or corner,
    // its size in 64ths of a pixel and its angle in 1024ths of a degree (moves far too small to
    // see). The same picture half a turn on about the same centre (the ring's pieces across from
    // each other) is then exactly the first one point-mirrored, and is drawn from its turn.
    const Vec2 c{std::round(center.x * 2) / 2, std::round(center.y * 2) / 2};
    const Vec2 s{std::round(size.x * 64) / 64, std::round(size.y * 64) / 64};
    const float degreesOnGrid = std::round(turn * 1024) / 1024;
    // Only the inked part is turned, about the whole picture's centre.
    IntRect ink = t.inked.w > 0 ? t.inked : IntRect{0, 0, t.w, t.h};
    const float sx = s.x / float(t.w), sy = s.y / float(t.h);
    const float left = c.x - s.x / 2, top = c.y - s.y / 2;
    IntRect src = ink;
    FRect part{left + float(flip ? t.w - ink.x - ink.w : ink.x) * sx, top + float(ink.y) * sy,
               float(ink.w) * sx, float(ink.h) * sy};
    turns_.draw(target_, within_, t, src,
                {part.x, part.y, part.w, part.h, degreesOnGrid, c.x - part.x, c.y - part.y, flip});
}

void PixelPainter::imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) {
    if (!img || !target_.pixels || toByte(tint.a) == 0) return;
    src = intersect(src, {0, 0, img.w, img.h});
    if (src.w <= 0 || dst.w <= 0 || dst.h <= 0) return;
    copy(tinted(img, tint), src, dst);
    ++submissions_;
}

void PixelPainter::radial(const DrawImage& img, FRect dst, float fraction, Color tint) {
    if (!img || !target_.pixels || fraction <= 0 || dst.w < 1 || dst.h < 1) return;
    const uint32_t rgba = rgbaOf(tint);
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
    const int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
    const IntRect rect{x0, y0, int(std::lround(dst.x + dst.w)) - x0,
                       int(std::lround(dst.y + dst.h)) - y0};
    const IntRect in = intersect(rect, within_);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    const float limit = std::min(fraction, 1.0f) * 2 * kPi;
    const Pixels& px = *img.pixels;
    for (int y = in.y; y < in.y + in.h; ++y) {
        uint32_t* row = target_.pixels + size_t(y) * target_.pitch;
        const int sy =
            std::clamp(int((float(y) + 0.5f - dst.y) / dst.h * float(px.h)), 0, px.h - 1);
        for (int x = in.x; x < in.x + in.w; ++x) {
            // Clockwise from the top, with y down.
            float angle = std::atan2(float(x) + 0.5f - cx, cy - float(y) - 0.5f);
            if (angle < 0) angle += 2 * kPi;
            if (angle > limit) continue;
            const int sx =
                std::clamp(int((float(x) + 0.5f - dst.x) / dst.w * float(px.w)), 0, px.w - 1);
            const uint32_t s = px.argb[size_t(sy) * px.w + sx];
            const uint32_t sa = mul8(alphaOf(s), a);
            if (sa == 0) continue;
            const uint32_t d = row[x];
            auto over = [sa](uint32_t sc, uint32_t dc) {
                return mul8(sc, sa) + mul8(dc, 255 - sa);
            };
            row[x] =
                packPixel(over(mul8(redOf(s), r), redOf(d)), over(mul8(greenOf(s), g), greenOf(d)),
                          over(mul8(blueOf(s), b), blueOf(d)), 255);
        }
    }
    ++submissions_;
}

void PixelPainter::triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
    if (!target_.pixels || indexCount < 3) return;
    fillTriangles(target_, within_, vertices, vertexCount, indices, indexCount);
    ++submissions_;
}

void PixelPainter::endFrame() {
    tints_.endFrame();
    turns_.endFrame();
    scaled_.endFrame();
}

}  // namespace gf::raster
