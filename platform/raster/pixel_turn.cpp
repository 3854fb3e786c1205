#include "platform/raster/pixel_turn.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/raster/channel_maths.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GF_TURN_AVX2 1
#endif

namespace gf::raster {

namespace {

constexpr float kDegToRad = 0.0174532925f;

// The open interval of x where lo < f0 + x * step < hi, narrowed into [from, to).
void narrow(double f0, double step, double lo, double hi, double& from, double& to) {
    if (std::abs(step) < 1e-12) {
        if (!(f0 > lo && f0 < hi)) to = from;  // the whole row lies outside
        return;
    }
    double a = (lo - f0) / step, b = (hi - f0) / step;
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

#if defined(GF_TURN_AVX2)
bool hasAvx2() {
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}

// Two pixels' texel pairs (16-bit channels, one pixel in each 128-bit half: its left texel, then
// its right one) mixed down the two rows by their weights, as bilinear() mixes them first.
__attribute__((target("avx2"), always_inline)) inline __m256i mixDown(__m256i top, __m256i bottom,
                                                                      __m256i wy) {
    const __m256i c256 = _mm256_set1_epi16(256);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(c256, wy)),
                                              _mm256_mullo_epi16(bottom, wy)),
                             8);
}

// `n` samples along a row, four at a time, every one inside the padded part: texel place
// (fx, fy) in 16.16, moving by (stepX, stepY) a pixel. The same sums as bilinear(), so the same
// bits: down the two rows first, then across.
__attribute__((target("avx2"))) void sampleRowAvx2(uint32_t* line, const uint32_t* pre, int pw,
                                                   int32_t fx, int32_t fy, int32_t stepX,
                                                   int32_t stepY, int n) {
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    __m128i vx = _mm_add_epi32(_mm_set1_epi32(fx), _mm_mullo_epi32(lanes, _mm_set1_epi32(stepX)));
    __m128i vy = _mm_add_epi32(_mm_set1_epi32(fy), _mm_mullo_epi32(lanes, _mm_set1_epi32(stepY)));
    const __m128i step4x = _mm_set1_epi32(stepX * 4), step4y = _mm_set1_epi32(stepY * 4);
    const __m128i pitch = _mm_set1_epi32(pw), low = _mm_set1_epi32(0xff);
    const __m256i zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256);
    // Each pixel's weight (a byte in its 32-bit lane) spread over the eight 16-bit lanes of its
    // two texels: pixels 0 and 2 for the low unpack, 1 and 3 for the high one; and across, over
    // the four lanes of one texel, pixels 0 and 1 in the low half, 2 and 3 in the high one.
    const __m256i spreadLo =
        _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 8, -1, 8, -1, 8,
                         -1, 8, -1, 8, -1, 8, -1, 8, -1, 8, -1);
    const __m256i spreadHi =
        _mm256_setr_epi8(4, -1, 4, -1, 4, -1, 4, -1, 4, -1, 4, -1, 4, -1, 4, -1, 12, -1, 12, -1, 12,
                         -1, 12, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    const __m256i spreadAcross =
        _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 8, -1, 8, -1, 8,
                         -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    alignas(16) int32_t at[4];
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i idx =
            _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(vy, 16), pitch), _mm_srai_epi32(vx, 16));
        _mm_store_si128(reinterpret_cast<__m128i*>(at), idx);
        // Two pixels' texel pairs in one register: the first's in the low half.
        auto pairs = [&](int k, int off) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pre + at[k] + off));
            return _mm_castpd_si128(_mm_loadh_pd(
                _mm_castsi128_pd(a), reinterpret_cast<const double*>(pre + at[k + 1] + off)));
        };
        const __m256i top = _mm256_set_m128i(pairs(2, 0), pairs(0, 0));
        const __m256i bottom = _mm256_set_m128i(pairs(2, pw), pairs(0, pw));
        const __m128i ax = _mm_and_si128(_mm_srli_epi32(vx, 8), low);
        const __m128i ay = _mm_and_si128(_mm_srli_epi32(vy, 8), low);
        vx = _mm_add_epi32(vx, step4x);
        vy = _mm_add_epi32(vy, step4y);
        if (_mm256_testz_si256(_mm256_or_si256(top, bottom), _mm256_or_si256(top, bottom))) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_setzero_si128());
            continue;  // clear all round
        }
        // The 128-bit halves of the texel pairs hold pixels 0, 1 and 2, 3.
        const __m256i ax2 = _mm256_broadcastsi128_si256(ax), ay2 = _mm256_broadcastsi128_si256(ay);
        // Down first: pixels 0 and 2 come with the low unpack, 1 and 3 with the high one.
        const __m256i even =
            mixDown(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero),
                    _mm256_shuffle_epi8(ay2, spreadLo));
        const __m256i odd =
            mixDown(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero),
                    _mm256_shuffle_epi8(ay2, spreadHi));
        // Then across, the four pixels at once: their left texels, then their right ones.
        const __m256i left = _mm256_unpacklo_epi64(even, odd),
                      right = _mm256_unpackhi_epi64(even, odd);
        const __m256i wx = _mm256_shuffle_epi8(ax2, spreadAcross);
        const __m256i across =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(left, _mm256_sub_epi16(c256, wx)),
                                               _mm256_mullo_epi16(right, wx)),
                              8);
        const __m256i packed = _mm256_packus_epi16(across, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    for (; i < n; ++i) {
        const int32_t cx = fx + i * stepX, cy = fy + i * stepY;
        const uint32_t* t = pre + size_t(cy >> 16) * pw + (cx >> 16);
        line[i] = bilinear(t, pw, uint32_t(cx >> 8) & 0xff, uint32_t(cy >> 8) & 0xff);
    }
}
#endif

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
    const TurnedRows rows = turnRows(prepared, p, maxPixels);
    if (rows.empty()) return out;
    out.x = rows.x;
    out.y = rows.y;
    out.pixels.w = rows.w;
    out.pixels.h = rows.h;
    out.pixels.argb.assign(size_t(rows.w) * rows.h, 0);
    for (int r = 0; r < rows.h; ++r) {
        const uint32_t* from = rows.row(r);
        uint32_t* to = out.pixels.argb.data() + size_t(r) * rows.w;
        for (int c = rows.from[size_t(r)]; c < rows.to[size_t(r)]; ++c)
            to[c] = straight(from[c - rows.from[size_t(r)]]);
    }
    return out;
}

TurnAngle reducedTurn(float degrees) {
    if (!std::isfinite(degrees)) return {degrees, false};
    // Both steps are exact: fmod always, and the difference of two floats within a factor of two
    // of each other.
    const float d = std::fmod(degrees, 360.0f);
    const float halves = std::floor((d + 90.0f) / 180.0f);  // -2 .. 2
    return {d - halves * 180.0f, (int(halves) & 1) != 0};
}

TurnedRows turnRows(const PreparedPart& prepared, const TurnPlace& p, long maxPixels) {
    TurnedRows out;
    const IntRect src{0, 0, prepared.w, prepared.h};
    if (src.w <= 0 || src.h <= 0 || !(p.w > 0) || !(p.h > 0)) return out;
    if (!std::isfinite(p.degrees) || !std::isfinite(p.x + p.pivotX) ||
        !std::isfinite(p.y + p.pivotY))
        return out;
    // Half a turn on, the very same steps with their signs changed.
    const TurnAngle turn = reducedTurn(p.degrees);
    const float rad = turn.degrees * kDegToRad, half = turn.halfTurned ? -1.0f : 1.0f;
    const float cs = half * std::cos(rad), sn = half * std::sin(rad);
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
    if (!(x1 - x0 < 1e5f && y1 - y0 < 1e5f && std::abs(x0) < 1e7f && std::abs(y0) < 1e7f))
        return out;  // not a finite place
    const int bx = int(std::floor(x0 - reach)), by = int(std::floor(y0 - reach));
    const int bw = int(std::ceil(x1 + reach)) - bx, bh = int(std::ceil(y1 + reach)) - by;
    if (bw <= 0 || bh <= 0 || long(bw) * bh > maxPixels) return out;
    out.x = bx;
    out.y = by;
    out.w = bw;
    out.h = bh;
    out.from.assign(size_t(bh), 0);
    out.to.assign(size_t(bh), 0);
    out.start.assign(size_t(bh), 0);

    constexpr int kPad = PreparedPart::kPad;
    const int pw = src.w + 2 * kPad, ph = src.h + 2 * kPad;
    const uint32_t* pre = prepared.texels.data();

    // Texel places (centres at whole numbers, the padded part's top-left texel at 0) in 16.16
    // fixed point. A target pixel's centre lies a whole number of half pixels from the reference
    // point, and its texel place is the reference's plus that many fixed steps per half pixel
    // across and down: exact sums, the same whichever row or column they start from. The
    // mirror runs u from the rectangle's right edge.
    const float mirror = p.flip ? -1.0f : 1.0f;
    constexpr float kHalf = 32768.0f;  // a half pixel's step in 16.16
    const int64_t uAcross = std::lround(cs * mirror * kx * kHalf),
                  vAcross = std::lround(-sn * ky * kHalf);
    const int64_t uDown = std::lround(sn * mirror * kx * kHalf),
                  vDown = std::lround(cs * ky * kHalf);
    // The reference: the point of the half-pixel grid nearest the pivot, taken as the pivot
    // itself when it is that near.
    const long ref2x = std::lround(2 * ox), ref2y = std::lround(2 * oy);
    constexpr float kNear = 1.0f / 128;  // in half pixels
    out.onHalfPixel =
        std::abs(2 * ox - float(ref2x)) < kNear && std::abs(2 * oy - float(ref2y)) < kNear;
    out.pivot2x = int(ref2x);
    out.pivot2y = int(ref2y);
    double refU, refV;
    if (out.onHalfPixel) {
        refU = double((p.flip ? p.w - p.pivotX : p.pivotX) * kx - 0.5f + float(kPad));
        refV = double(p.pivotY * ky - 0.5f + float(kPad));
    } else {
        const float cx = float(ref2x) * 0.5f - ox, cy = float(ref2y) * 0.5f - oy;
        float u = cx * cs + cy * sn + p.pivotX;
        const float v = -cx * sn + cy * cs + p.pivotY;
        if (p.flip) u = p.w - u;
        refU = double(u * kx - 0.5f + float(kPad));
        refV = double(v * ky - 0.5f + float(kPad));
    }
    constexpr double kOne = 65536.0;
    const int64_t baseU = std::llround(refU * kOne), baseV = std::llround(refV * kOne);
    const int64_t stepU = 2 * uAcross, stepV = 2 * vAcross;  // one pixel along a row
    const int64_t maxX = int64_t(pw - 2) << 16, maxY = int64_t(ph - 2) << 16;
    // Where along a row a sample can reach a texel of the part, a hair wider than exactly.
    constexpr double kHair = 1.0 / 64;
    const double loU = kPad - 1 - kHair, hiU = kPad + src.w + kHair;
    const double loV = kPad - 1 - kHair, hiV = kPad + src.h + kHair;
#if defined(GF_TURN_AVX2)
    const bool avx2 = hasAvx2();
#endif
    const int64_t across0 = 2 * int64_t(bx) + 1 - ref2x;  // half pixels from the reference
    auto rowStart = [&](int row, int64_t& u0, int64_t& v0) __attribute__((always_inline)) {
        const int64_t down = 2 * int64_t(by + row) + 1 - ref2y;
        u0 = baseU + across0 * uAcross + down * uDown;  // column 0
        v0 = baseV + across0 * vAcross + down * vDown;
    };
    // First each row's columns: every column whose sample can be other than clear. Its place
    // lies a hair inside the bounds, so no column beyond them is needed, nor a clamp (the bounds
    // lie inside the padding).
    for (int row = 0; row < bh; ++row) {
        int64_t u0, v0;
        rowStart(row, u0, v0);
        double from = 0, to = double(bw);
        narrow(double(u0) / kOne, double(stepU) / kOne, loU, hiU, from, to);
        narrow(double(v0) / kOne, double(stepV) / kOne, loV, hiV, from, to);
        out.start[size_t(row)] = int(out.samples);
        if (!(to > from)) continue;
        const int c0 = std::max(0, int(std::floor(from)));
        const int c1 = std::min(bw, int(std::ceil(to)));
        if (c1 <= c0) continue;
        out.from[size_t(row)] = c0;
        out.to[size_t(row)] = c1;
        out.samples += c1 - c0;
    }
    out.texels.reset(new uint32_t[size_t(std::max(1L, out.samples))]);
    for (int row = 0; row < bh; ++row) {
        const int c0 = out.from[size_t(row)], c1 = out.to[size_t(row)];
        if (c1 <= c0) continue;
        int64_t u0, v0;
        rowStart(row, u0, v0);
        uint32_t* line = out.texels.get() + out.start[size_t(row)];  // column c0 first
        const int64_t fx = u0 + int64_t(c0) * stepU, fy = v0 + int64_t(c0) * stepV;
        auto sample = [&](int col, int32_t cx, int32_t cy) __attribute__((always_inline)) {
            const uint32_t ax = uint32_t(cx >> 8) & 0xff, ay = uint32_t(cy >> 8) & 0xff;
            const uint32_t* t = pre + size_t(cy >> 16) * pw + (cx >> 16);
            line[col - c0] = (t[0] | t[1] | t[pw] | t[pw + 1]) == 0 ? 0 : bilinear(t, pw, ax, ay);
        };
        // The texel place runs straight along the row, so the columns whose samples lie inside
        // the padded part are one run: the ends are sampled with a clamp (beyond the padding
        // every texel is clear, and the clamp keeps the reads inside it), the run between
        // without.
        auto inside = [&](int col) {
            const int64_t x = fx + int64_t(col - c0) * stepU, y = fy + int64_t(col - c0) * stepV;
            return x >= 0 && x <= maxX && y >= 0 && y <= maxY;
        };
        auto clamped = [&](int col) {
            const int64_t x = std::clamp<int64_t>(fx + int64_t(col - c0) * stepU, 0, maxX);
            const int64_t y = std::clamp<int64_t>(fy + int64_t(col - c0) * stepV, 0, maxY);
            sample(col, int32_t(x), int32_t(y));
        };
        int lo = c0, hi = c1;
        for (; lo < hi && !inside(lo); ++lo) clamped(lo);
        for (; hi > lo && !inside(hi - 1); --hi) clamped(hi - 1);
        if (lo == hi) continue;
        const int32_t runX = int32_t(fx + int64_t(lo - c0) * stepU),
                      runY = int32_t(fy + int64_t(lo - c0) * stepV);
#if defined(GF_TURN_AVX2)
        if (avx2) {
            sampleRowAvx2(line + (lo - c0), pre, pw, runX, runY, int32_t(stepU), int32_t(stepV),
                          hi - lo);
            continue;
        }
#endif
        int32_t x = runX, y = runY;
        for (int col = lo; col < hi; ++col, x += int32_t(stepU), y += int32_t(stepV))
            sample(col, x, y);
    }
    return out;
}

namespace {

inline uint32_t overPremultiplied(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d | 0xff000000u;
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    const uint32_t r = div255(((s >> 16) & 0xff) * 255 + ((d >> 16) & 0xff) * na);
    const uint32_t g = div255(((s >> 8) & 0xff) * 255 + ((d >> 8) & 0xff) * na);
    const uint32_t b = div255((s & 0xff) * 255 + (d & 0xff) * na);
    return 0xff000000u | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Four premultiplied pixels over four of the target: the same sums as overPremultiplied().
inline __m128i overFour(__m128i sp, __m128i dp) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
    const __m128i dlo = _mm_unpacklo_epi8(dp, zero), dhi = _mm_unpackhi_epi8(dp, zero);
    const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff);
    const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff);
    __m128i rlo =
        _mm_add_epi16(_mm_mullo_epi16(slo, c255), _mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo)));
    __m128i rhi =
        _mm_add_epi16(_mm_mullo_epi16(shi, c255), _mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi)));
    rlo = _mm_add_epi16(rlo, c128);
    rhi = _mm_add_epi16(rhi, c128);
    rlo = _mm_srli_epi16(_mm_add_epi16(rlo, _mm_srli_epi16(rlo, 8)), 8);
    rhi = _mm_srli_epi16(_mm_add_epi16(rhi, _mm_srli_epi16(rhi, 8)), 8);
    return _mm_or_si128(_mm_packus_epi16(rlo, rhi), _mm_set1_epi32(int(0xff000000u)));
}
#endif

// `n` pixels of a kept row over the target, the row read forwards from `s` or, `backwards`,
// from `s` down (a row of the part half a turn on).
template <bool backwards>
void overRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaqueA = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i sp;
        if constexpr (backwards)
            sp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - i - 3)),
                                   0x1b);
        else
            sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_and_si128(sp, opaqueA);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaqueA)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), overFour(sp, dp));
    }
#endif
    for (; i < n; ++i) d[i] = overPremultiplied(backwards ? s[-i] : s[i], d[i]);
}

#if defined(GF_TURN_AVX2)
// The same sums eight pixels at a time, where the processor has AVX2 (asked once at run time).
__attribute__((target("avx2"), always_inline)) inline __m256i overEight(__m256i sp, __m256i dp) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    const __m256i slo = _mm256_unpacklo_epi8(sp, zero), shi = _mm256_unpackhi_epi8(sp, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(dp, zero), dhi = _mm256_unpackhi_epi8(dp, zero);
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
    __m256i rlo = _mm256_add_epi16(_mm256_mullo_epi16(slo, c255),
                                   _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo)));
    __m256i rhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, c255),
                                   _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi)));
    rlo = _mm256_add_epi16(rlo, c128);
    rhi = _mm256_add_epi16(rhi, c128);
    rlo = _mm256_srli_epi16(_mm256_add_epi16(rlo, _mm256_srli_epi16(rlo, 8)), 8);
    rhi = _mm256_srli_epi16(_mm256_add_epi16(rhi, _mm256_srli_epi16(rhi, 8)), 8);
    return _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), _mm256_set1_epi32(int(0xff000000u)));
}

template <bool backwards>
__attribute__((target("avx2"))) void overRowAvx2(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaqueA = _mm256_set1_epi32(int(0xff000000u));
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (; i + 8 <= n; i += 8) {
        __m256i sp;
        if constexpr (backwards)
            sp = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - i - 7)), reverse);
        else
            sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alpha = _mm256_and_si256(sp, opaqueA);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaqueA)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sp);
            continue;
        }
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), overEight(sp, dp));
    }
    if (i == n) return;
    // The last one to seven pixels through a mask, the same sums. Masked-off lanes are neither
    // read nor written.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    __m256i sp;
    if constexpr (backwards) {
        // The row's pixels s[-i] down to s[-(n - 1)] lie in the top lanes of the eight below s - i.
        const __m256i high = _mm256_permutevar8x32_epi32(mask, reverse);
        sp = _mm256_permutevar8x32_epi32(
            _mm256_maskload_epi32(reinterpret_cast<const int*>(s - i - 7), high), reverse);
    } else {
        sp = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
    }
    const __m256i alpha = _mm256_and_si256(sp, opaqueA);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) return;
    const __m256i dp = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, overEight(sp, dp));
}
#endif

template <bool backwards>
void blendRows(const PixelTarget& t, const TurnedRows& part, int x, int y, IntRect clip) {
    const int cx0 = std::max(clip.x, 0), cx1 = std::min(clip.x + clip.w, t.w);
    const int y0 = std::max({y, clip.y, 0}), y1 = std::min({y + part.h, clip.y + clip.h, t.h});
#if defined(GF_TURN_AVX2)
    const bool avx2 = hasAvx2();
#endif
    for (int ty = y0; ty < y1; ++ty) {
        // Half a turn on, the box's row r is the kept row h - 1 - r read from its end: column c
        // is the kept column w - 1 - c.
        const int r = backwards ? part.h - 1 - (ty - y) : ty - y;
        const int from = backwards ? part.w - part.to[size_t(r)] : part.from[size_t(r)];
        const int to = backwards ? part.w - part.from[size_t(r)] : part.to[size_t(r)];
        const int c0 = std::max(from, cx0 - x);
        const int c1 = std::min(to, cx1 - x);
        if (c1 <= c0) continue;
        uint32_t* d = t.pixels + size_t(ty) * t.pitch + (x + c0);
        const uint32_t* s =
            part.row(r) + ((backwards ? part.w - 1 - c0 : c0) - part.from[size_t(r)]);
#if defined(GF_TURN_AVX2)
        if (avx2) {
            overRowAvx2<backwards>(d, s, c1 - c0);
            continue;
        }
#endif
        overRow<backwards>(d, s, c1 - c0);
    }
}

}  // namespace

void blendTurned(const PixelTarget& t, const TurnedRows& part, int x, int y, IntRect clip,
                 bool halfTurned) {
    if (part.empty() || !t.pixels) return;
    if (halfTurned)
        blendRows<true>(t, part, x, y, clip);
    else
        blendRows<false>(t, part, x, y, clip);
}

}  // namespace gf::raster
