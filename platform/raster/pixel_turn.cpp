#include "platform/raster/pixel_turn.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gf::raster {

namespace {

constexpr float kDegToRad = 0.0174532925f;

// The open interval of x where lo < f0 + x * step < hi, narrowed into [from, to).
void narrow(float f0, float step, float lo, float hi, float& from, float& to) {
    if (std::abs(step) < 1e-9f) {
        if (!(f0 > lo && f0 < hi)) to = from;  // the whole row lies outside
        return;
    }
    float a = (lo - f0) / step, b = (hi - f0) / step;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
}

// Colour times alpha, for a sample that weighs texels by how much ink they hold.
inline uint32_t premultiplied(uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 255) return c;
    auto mul = [a](uint32_t v) {
        const uint32_t t = v * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return a << 24 | mul((c >> 16) & 0xff) << 16 | mul((c >> 8) & 0xff) << 8 | mul(c & 0xff);
}

// Between two premultiplied colours, `w` of 256 of the way from a to b, two channels at a time.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rbA = a & 0x00ff00ffu, agA = (a >> 8) & 0x00ff00ffu;
    const uint32_t rbB = b & 0x00ff00ffu, agB = (b >> 8) & 0x00ff00ffu;
    const uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00ff00ffu;
    const uint32_t ag = ((agA * (256 - w) + agB * w) >> 8) & 0x00ff00ffu;
    return ag << 8 | rb;
}

// The texels t[0], t[1] and the two below them (`pitch` on) mixed by the fractions ax, ay of 256.
inline uint32_t bilinear(const uint32_t* t, int pitch, uint32_t ax, uint32_t ay) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + pitch)), zero);
    // Down first (both columns at once), then across.
    const __m128i down =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - ay))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(short(ay)))),
                       8);
    const __m128i across = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(down, _mm_set1_epi16(short(256 - ax))),
                      _mm_mullo_epi16(_mm_srli_si128(down, 8), _mm_set1_epi16(short(ax)))),
        8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(across, zero)));
#else
    return lerp(lerp(t[0], t[pitch], ay), lerp(t[1], t[pitch + 1], ay), ax);
#endif
}

// 255 * 65536 / a: taking a premultiplied colour back to straight alpha without dividing.
struct Reciprocals {
    uint32_t of[256];
    constexpr Reciprocals() : of{} {
        for (uint32_t a = 1; a < 256; ++a) of[a] = (255u * 65536u + a / 2) / a;
    }
};
constexpr Reciprocals kReciprocals;

inline uint32_t straight(uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 0) return 0;
    if (a == 255) return c;
    const uint32_t k = kReciprocals.of[a];
    auto ch = [k](uint32_t v) { return std::min<uint32_t>(255, (v * k + 32768) >> 16); };
    return a << 24 | ch((c >> 16) & 0xff) << 16 | ch((c >> 8) & 0xff) << 8 | ch(c & 0xff);
}

}  // namespace

PreparedPart preparePart(const Pixels& px, IntRect src) {
    PreparedPart part;
    src.w = std::min(src.w, px.w - src.x);
    src.h = std::min(src.h, px.h - src.y);
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0) return part;
    // The part premultiplied, with clear texels around it: a sample beside the part reads
    // clear texels and fades out, and a row that keeps within the padding needs no bounds check.
    constexpr int kPad = PreparedPart::kPad;
    part.w = src.w;
    part.h = src.h;
    const int pw = src.w + 2 * kPad, ph = src.h + 2 * kPad;
    part.texels.assign(size_t(pw) * ph, 0);
    for (int y = 0; y < src.h; ++y) {
        const uint32_t* from = px.argb.data() + size_t(src.y + y) * px.w + src.x;
        uint32_t* to = part.texels.data() + size_t(y + kPad) * pw + kPad;
        for (int x = 0; x < src.w; ++x) to[x] = premultiplied(from[x]);
    }
    return part;
}

TurnedPart turnPart(const Pixels& px, IntRect src, const TurnPlace& p, long maxPixels) {
    return turnPart(preparePart(px, src), p, maxPixels);
}

TurnedPart turnPart(const PreparedPart& prepared, const TurnPlace& p, long maxPixels) {
    TurnedPart out;
    const IntRect src{0, 0, prepared.w, prepared.h};
    if (src.w <= 0 || src.h <= 0 || !(p.w > 0) || !(p.h > 0)) return out;
    const float rad = p.degrees * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float ox = p.x + p.pivotX, oy = p.y + p.pivotY;  // the pivot in the target

    // The turned rectangle's box, widened by the half texel a bilinear sample reaches past it.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (float u : {0.0f, p.w})
        for (float v : {0.0f, p.h}) {
            const float rx = u - p.pivotX, ry = v - p.pivotY;
            const float x = ox + rx * cs - ry * sn, y = oy + rx * sn + ry * cs;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    const float kx = float(src.w) / p.w, ky = float(src.h) / p.h;  // texels per target pixel
    const float reach = 0.5f * std::max(1 / kx, 1 / ky) + 1;
    if (!(x1 - x0 < 1e5f && y1 - y0 < 1e5f)) return out;  // not a finite place
    const int bx = int(std::floor(x0 - reach)), by = int(std::floor(y0 - reach));
    const int bw = int(std::ceil(x1 + reach)) - bx, bh = int(std::ceil(y1 + reach)) - by;
    if (bw <= 0 || bh <= 0 || long(bw) * bh > maxPixels) return out;
    out.x = bx;
    out.y = by;
    out.pixels.w = bw;
    out.pixels.h = bh;
    out.pixels.argb.assign(size_t(bw) * bh, 0);

    constexpr int kPad = PreparedPart::kPad;
    const int pw = src.w + 2 * kPad, ph = src.h + 2 * kPad;
    const std::vector<uint32_t>& pre = prepared.texels;

    // Texel coordinates (centres at whole numbers, the padded part's top-left texel at 0) of a
    // target pixel's centre: linear in the target's x and y. The mirror runs u from the
    // rectangle's right edge.
    const float mirror = p.flip ? -1.0f : 1.0f;
    const float duX = cs * mirror * kx, dvX = -sn * ky;  // texels per step along a row
    auto texelAt = [&](float tx, float ty, float& fx, float& fy) {
        const float cx = tx - ox, cy = ty - oy;
        float u = cx * cs + cy * sn + p.pivotX, v = -cx * sn + cy * cs + p.pivotY;
        if (p.flip) u = p.w - u;
        fx = u * kx - 0.5f + float(kPad);
        fy = v * ky - 0.5f + float(kPad);
    };
    constexpr float kOne = 65536.0f;  // 16.16 fixed point
    const int32_t stepX = int32_t(std::lround(duX * kOne)),
                  stepY = int32_t(std::lround(dvX * kOne));
    const int32_t maxX = int32_t(pw - 2) << 16, maxY = int32_t(ph - 2) << 16;
    for (int row = 0; row < bh; ++row) {
        float fx0, fy0;
        texelAt(float(bx) + 0.5f, float(by + row) + 0.5f, fx0, fy0);
        // Only where a sample can reach a texel of the part.
        float from = 0, to = float(bw);
        narrow(fx0, duX, float(kPad) - 1, float(kPad + src.w), from, to);
        narrow(fy0, dvX, float(kPad) - 1, float(kPad + src.h), from, to);
        const int c0 = std::max(0, int(std::floor(from)) - 1);
        const int c1 = std::min(bw, int(std::ceil(to)) + 1);
        if (c1 <= c0) continue;
        uint32_t* line = out.pixels.argb.data() + size_t(row) * bw;
        int32_t fx = int32_t(std::lround((fx0 + float(c0) * duX) * kOne));
        int32_t fy = int32_t(std::lround((fy0 + float(c0) * dvX) * kOne));
        auto sample = [&](int col, int32_t cx, int32_t cy) __attribute__((always_inline)) {
            const uint32_t ax = uint32_t(cx >> 8) & 0xff, ay = uint32_t(cy >> 8) & 0xff;
            const uint32_t* t = pre.data() + size_t(cy >> 16) * pw + (cx >> 16);
            if ((t[0] | t[1] | t[pw] | t[pw + 1]) == 0) return;  // clear all round
            line[col] = straight(bilinear(t, pw, ax, ay));
        };
        // The texel place runs straight along the row: when both ends lie inside the padded
        // part, every sample between does.
        const int64_t lastX = int64_t(fx) + int64_t(c1 - 1 - c0) * stepX;
        const int64_t lastY = int64_t(fy) + int64_t(c1 - 1 - c0) * stepY;
        auto inside = [](int64_t v, int32_t max) { return v >= 0 && v <= max; };
        if (inside(fx, maxX) && inside(lastX, maxX) && inside(fy, maxY) && inside(lastY, maxY)) {
            for (int col = c0; col < c1; ++col, fx += stepX, fy += stepY) sample(col, fx, fy);
        } else {
            // Beyond the padding every texel is clear: the clamp keeps the reads inside it.
            for (int col = c0; col < c1; ++col, fx += stepX, fy += stepY)
                sample(col, std::clamp(fx, 0, maxX), std::clamp(fy, 0, maxY));
        }
    }
    return out;
}

}  // namespace gf::raster
