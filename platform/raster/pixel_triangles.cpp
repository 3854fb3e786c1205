#include "platform/raster/pixel_triangles.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/raster/channel_maths.hpp"
#include "platform/raster/pixel_order.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define GF_RIBBON_AVX2 1
#endif

namespace gf::raster {

namespace {

constexpr int kSubBits = 8;  // corners are placed to 1/256 of a pixel
constexpr int64_t kOne = int64_t(1) << kSubBits;

struct Corner {
    int64_t x, y;
    float c[4];  // r, g, b, a
};

// std::llround without the library call: a float times 256 is exact in a double, and so is
// adding one half to it.
inline int64_t roundHalfAway(double d) {
    return d >= 0 ? int64_t(d + 0.5) : -int64_t(0.5 - d);
}

bool cornerOf(const ColorVertex& v, Corner& out) {
    if (!(std::abs(v.x) < 1e6f && std::abs(v.y) < 1e6f)) return false;
    out.x = roundHalfAway(double(v.x) * kOne);
    out.y = roundHalfAway(double(v.y) * kOne);
    out.c[0] = v.r;
    out.c[1] = v.g;
    out.c[2] = v.b;
    out.c[3] = v.a;
    return true;
}

// Which side of the edge a -> b the point p lies on, times twice the edge's length.
inline int64_t edge(const Corner& a, const Corner& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// A pixel centre right on an edge belongs to one of the two triangles that share it: the
// neighbour runs the edge the other way round and so answers the other way.
inline int64_t tieBias(const Corner& a, const Corner& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return (dy > 0 || (dy == 0 && dx < 0)) ? 0 : -1;
}

#if !defined(__SSE2__)
// One pixel at a time, where there is no SSE2.
inline uint32_t over(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a >= 255) return packPixel(r, g, b, 255);
    const uint32_t na = 255 - a;
    return packPixel(div255(r * a + redOf(d) * na), div255(g * a + greenOf(d) * na),
                     div255(b * a + blueOf(d) * na), 255);
}

inline uint32_t byte(float v) {
    return uint32_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
}
#endif

// The run of a row inside all three edges, from each edge's value at the box's left and its
// step per column: [from, to) narrowed to exactly the columns whose edge values are all at least
// 0 (to <= from: none).
inline void runOf(const int64_t rowE[3], const int64_t stepX[3], int64_t& from, int64_t& to) {
    for (int i = 0; i < 3 && from < to; ++i) {
        const int64_t e = rowE[i], st = stepX[i];
        if (st > 0) {
            if (e < 0) from = std::max(from, (-e + st - 1) / st);
        } else if (st < 0) {
            if (e < 0)
                to = from;
            else
                to = std::min(to, e / -st + 1);
        } else if (e < 0) {
            to = from;
        }
    }
}

// What one triangle's rows need: the box's corner, its edges and colours at the box's first
// pixel centre and their steps, the rows and columns (from the box's left) to fill.
struct TriangleRows {
    int bx0, by0, y0, y1;
    int64_t lo, hi;
    int64_t boxE[3], stepX[3], stepY[3];
    float colourBox[4], colourX[4], colourY[4];  // r, g, b, a
};

#if defined(__SSE2__)
// A pixel's colour byte by byte in 32-bit lanes, start + k * step, rounded as byte() rounds:
// +0.5 and truncation, clamped to 0 .. 255.
inline __m128i bytesAt(__m128 start, __m128 step, int64_t k) {
    const __m128 colour = _mm_add_ps(start, _mm_mul_ps(_mm_set1_ps(float(k)), step));
    const __m128 clamped = _mm_min_ps(
        _mm_max_ps(_mm_add_ps(colour, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
#if defined(__wasm_simd128__)
    // In the page the SSE form is four scalar conversions, each calling the library; within
    // 0 .. 255 wasm's own truncation gives the same numbers.
    return __m128i(wasm_i32x4_trunc_sat_f32x4(v128_t(clamped)));
#else
    return _mm_cvttps_epi32(clamped);
#endif
}

// Columns [k, to) of a row (`px` at the box's left), two pixels at a time and then one:
// s * a + d * (255 - a), then / 255 rounded, per channel in 16 bits (a clear pixel keeps its
// colour, an opaque one takes the ribbon's). `start` and `step` hold the channels in the order
// of the pixel's bytes.
inline void ribbonRowSse2(uint32_t* px, int64_t k, int64_t to, __m128 start, __m128 step) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i opaqueA = _mm_set1_epi32(int(0xff000000u));
    for (; k + 2 <= to; k += 2) {
        const __m128i src = _mm_packs_epi32(bytesAt(start, step, k), bytesAt(start, step, k + 1));
        const __m128i av = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(av, zero)) == 0xffff) continue;
        uint32_t* p = px + k;
        const __m128i dst =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(src, av), _mm_mullo_epi16(dst, _mm_sub_epi16(c255, av))),
            c128);
        sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                         _mm_or_si128(_mm_packus_epi16(sum, zero), opaqueA));
    }
    for (; k < to; ++k) {
        const __m128i ci = bytesAt(start, step, k);  // the pixel's bytes as 32-bit lanes
        const uint32_t a = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(ci, 12)));
        if (a == 0) continue;
        if (a >= 255) {
            const __m128i px16 = _mm_packs_epi32(ci, zero);
            px[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(px16, zero))) | 0xff000000u;
            continue;
        }
        const __m128i src = _mm_packs_epi32(ci, zero);  // 16-bit lanes
        const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px[k])), zero);
        const __m128i av = _mm_set1_epi16(short(a)), nav = _mm_set1_epi16(short(255 - a));
        __m128i sum =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src, av), _mm_mullo_epi16(dst, nav)),
                          _mm_set1_epi16(128));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
        px[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero))) | 0xff000000u;
    }
}

// A triangle's colours in the order of the pixel's bytes.
inline __m128 inByteOrder(const float c[4]) {
    constexpr int c0 = channelOfByte(0), c1 = channelOfByte(1), c2 = channelOfByte(2);
    return _mm_setr_ps(c[c0], c[c1], c[c2], c[3]);
}

// Row y's colour at the box's left: colourBox + dy * colourY, lane by lane (the same sums as
// one channel at a time).
inline __m128 rowStart(const TriangleRows& r, __m128 box, __m128 perRow, int y) {
    return _mm_add_ps(box, _mm_mul_ps(_mm_set1_ps(float(y - r.by0)), perRow));
}

void fillRowsSse2(const PixelTarget& t, const TriangleRows& r) {
    const __m128 box = inByteOrder(r.colourBox), perRow = inByteOrder(r.colourY),
                 step = inByteOrder(r.colourX);
    for (int y = r.y0; y < r.y1; ++y) {
        const int64_t dy = y - r.by0;
        int64_t rowE[3];
        for (int i = 0; i < 3; ++i) rowE[i] = r.boxE[i] + r.stepY[i] * dy;
        int64_t from = r.lo, to = r.hi;
        runOf(rowE, r.stepX, from, to);
        if (from >= to) continue;
        ribbonRowSse2(t.pixels + size_t(y) * t.pitch + r.bx0, from, to, rowStart(r, box, perRow, y),
                      step);
    }
}
#else
void fillRowsScalar(const PixelTarget& t, const TriangleRows& r) {
    for (int y = r.y0; y < r.y1; ++y) {
        const int64_t dy = y - r.by0;
        int64_t rowE[3];
        for (int i = 0; i < 3; ++i) rowE[i] = r.boxE[i] + r.stepY[i] * dy;
        float colourAt[4];
        for (int k = 0; k < 4; ++k) colourAt[k] = r.colourBox[k] + float(dy) * r.colourY[k];
        int64_t from = r.lo, to = r.hi;
        runOf(rowE, r.stepX, from, to);
        uint32_t* row = t.pixels + size_t(y) * t.pitch + r.bx0;
        for (int64_t k = from; k < to; ++k) {
            const float fk = float(k);
            const uint32_t a = byte(colourAt[3] + fk * r.colourX[3]);
            if (a > 0)
                row[k] = over(row[k], byte(colourAt[0] + fk * r.colourX[0]),
                              byte(colourAt[1] + fk * r.colourX[1]),
                              byte(colourAt[2] + fk * r.colourX[2]), a);
        }
    }
}
#endif

#if defined(GF_RIBBON_AVX2)
bool hasAvx2() {
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}

// The colours of columns a (low half) and b (high half) as 32-bit lanes in the order of the
// pixel's bytes, rounded as byte() rounds: +0.5 and truncation, clamped to 0 .. 255.
__attribute__((target("avx2"))) inline __m256i ribbonBytesAvx2(__m256 start, __m256 step, int64_t a,
                                                               int64_t b) {
    const __m256 kk = _mm256_setr_ps(float(a), float(a), float(a), float(a), float(b), float(b),
                                     float(b), float(b));
    const __m256 colour = _mm256_add_ps(start, _mm256_mul_ps(kk, step));
    return _mm256_cvttps_epi32(_mm256_min_ps(
        _mm256_max_ps(_mm256_add_ps(colour, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()),
        _mm256_set1_ps(255.0f)));
}

// Columns k .. k + 3 at `p`; `Masked`: only the lanes of `mask` are read and written (the last
// 1-3 pixels of a row), with the same sums as whole steps.
template <bool Masked>
__attribute__((target("avx2"))) inline void ribbonFourAvx2(uint32_t* p, __m256 sa, __m256 st,
                                                           int64_t k, __m128i mask) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    const __m256i src = _mm256_packs_epi32(ribbonBytesAvx2(sa, st, k, k + 2),
                                           ribbonBytesAvx2(sa, st, k + 1, k + 3));
    const __m256i av = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, 0xff), 0xff);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(av, zero)) == -1) return;
    int* at = reinterpret_cast<int*>(p);
    const __m128i d = Masked ? _mm_maskload_epi32(at, mask)
                             : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m256i dst = _mm256_cvtepu8_epi16(d);
    __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(src, av),
                                          _mm256_mullo_epi16(dst, _mm256_sub_epi16(c255, av))),
                         c128);
    sum = _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_srli_epi16(sum, 8)), 8);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum, zero), 0x08);
    const __m128i out =
        _mm_or_si128(_mm256_castsi256_si128(bytes), _mm_set1_epi32(int(0xff000000u)));
    if (Masked)
        _mm_maskstore_epi32(at, mask, out);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
}

// The triangle's rows where the processor has AVX2: four pixels at a time, each pixel's colour
// start + k * step as in the two-at-a-time loop and the same blend sums, so both give the same
// bits. What stays the same from row to row is set up once for the triangle.
__attribute__((target("avx2"))) void fillRowsAvx2(const PixelTarget& t, const TriangleRows& r) {
    const __m128 box = inByteOrder(r.colourBox), perRow = inByteOrder(r.colourY),
                 step = inByteOrder(r.colourX);
    // Two pixels in each register (its four channels each): the first holds columns k and k + 2,
    // the second k + 1 and k + 3, so that packing them lays the four out in order.
    const __m256 st = _mm256_set_m128(step, step);
    int64_t rowE[3];
    for (int i = 0; i < 3; ++i) rowE[i] = r.boxE[i] + r.stepY[i] * int64_t(r.y0 - r.by0);
    for (int y = r.y0; y < r.y1;
         ++y, rowE[0] += r.stepY[0], rowE[1] += r.stepY[1], rowE[2] += r.stepY[2]) {
        int64_t from = r.lo, to = r.hi;
        runOf(rowE, r.stepX, from, to);
        if (from >= to) continue;
        uint32_t* px = t.pixels + size_t(y) * t.pitch + r.bx0;
        const __m128 start = rowStart(r, box, perRow, y);
        const __m256 sa = _mm256_set_m128(start, start);
        int64_t k = from;
        for (; k + 4 <= to; k += 4) ribbonFourAvx2<false>(px + k, sa, st, k, _mm_setzero_si128());
        if (k < to)
            ribbonFourAvx2<true>(
                px + k, sa, st, k,
                _mm_cmpgt_epi32(_mm_set1_epi32(int(to - k)), _mm_setr_epi32(0, 1, 2, 3)));
    }
}
#endif

void fillOne(const PixelTarget& t, IntRect clip, Corner p0, Corner p1, Corner p2, bool wide) {
    int64_t area = edge(p0, p1, p2.x, p2.y);
    if (area == 0) return;
    if (area < 0) {  // every triangle is walked the same way round
        std::swap(p1, p2);
        area = -area;
    }
    const int64_t minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    const int64_t minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    TriangleRows r;
    // Pixels whose centres may lie inside. Edges and colours are set up from this box alone, so
    // a pixel gets the same value whatever clip it is drawn in (a part of the screen drawn
    // again matches the whole frame bit for bit).
    r.bx0 = int((minX - kOne / 2 + kOne - 1) >> kSubBits);
    r.by0 = int((minY - kOne / 2 + kOne - 1) >> kSubBits);
    const int bx1 = int(((maxX - kOne / 2) >> kSubBits) + 1);
    const int by1 = int(((maxY - kOne / 2) >> kSubBits) + 1);
    // ... of which these lie within the clip and the target.
    const int x0 = std::max({r.bx0, clip.x, 0});
    r.y0 = std::max({r.by0, clip.y, 0});
    const int x1 = std::min({bx1, clip.x + clip.w, t.w});
    r.y1 = std::min({by1, clip.y + clip.h, t.h});
    if (x1 <= x0 || r.y1 <= r.y0) return;

    // Each corner's weight is the edge across from it over the area: linear in x and y.
    const int64_t cx = int64_t(r.bx0) * kOne + kOne / 2, cy = int64_t(r.by0) * kOne + kOne / 2;
    r.boxE[0] = edge(p1, p2, cx, cy);
    r.boxE[1] = edge(p2, p0, cx, cy);
    r.boxE[2] = edge(p0, p1, cx, cy);
    r.stepX[0] = -(p2.y - p1.y) * kOne;
    r.stepX[1] = -(p0.y - p2.y) * kOne;
    r.stepX[2] = -(p1.y - p0.y) * kOne;
    r.stepY[0] = (p2.x - p1.x) * kOne;
    r.stepY[1] = (p0.x - p2.x) * kOne;
    r.stepY[2] = (p1.x - p0.x) * kOne;
    const float inv = 1.0f / float(area);
    const Corner* corners[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 4; ++k) {
        r.colourBox[k] = r.colourX[k] = r.colourY[k] = 0;
        for (int i = 0; i < 3; ++i) {
            const float c = corners[i]->c[k] * inv;
            r.colourBox[k] += c * float(r.boxE[i]);
            r.colourX[k] += c * float(r.stepX[i]);
            r.colourY[k] += c * float(r.stepY[i]);
        }
    }
    r.boxE[0] += tieBias(p1, p2);
    r.boxE[1] += tieBias(p2, p0);
    r.boxE[2] += tieBias(p0, p1);
    r.lo = x0 - r.bx0;  // the clip's columns, counted from the box
    r.hi = x1 - r.bx0;
#if defined(GF_RIBBON_AVX2)
    if (wide) {
        fillRowsAvx2(t, r);
        return;
    }
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    fillRowsSse2(t, r);
#else
    fillRowsScalar(t, r);
#endif
}

}  // namespace

void fillTriangles(const PixelTarget& target, IntRect clip, const ColorVertex* vertices,
                   int vertexCount, const int* indices, int indexCount, RibbonRows rows) {
    if (!target.pixels) return;
#if defined(GF_RIBBON_AVX2)
    const bool wide = rows == RibbonRows::Widest && hasAvx2();
#else
    const bool wide = false;
    (void)rows;
#endif
    // A triangle wholly beside the clip is passed over before its corners are converted (a
    // ribbon drawn again into a small part of the screen skips most of its triangles): a pixel
    // a whole pixel beyond the corners' own box is beyond the box of the rounded ones too.
    const float left = float(clip.x) - 1, right = float(clip.x + clip.w) + 1;
    const float top = float(clip.y) - 1, bottom = float(clip.y + clip.h) + 1;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], d = indices[i + 2];
        if (a >= 0 && a < vertexCount && b >= 0 && b < vertexCount && d >= 0 && d < vertexCount) {
            const ColorVertex &va = vertices[a], &vb = vertices[b], &vd = vertices[d];
            if (std::max({va.x, vb.x, vd.x}) < left || std::min({va.x, vb.x, vd.x}) > right ||
                std::max({va.y, vb.y, vd.y}) < top || std::min({va.y, vb.y, vd.y}) > bottom)
                continue;
        }
        Corner c[3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            const int v = indices[i + k];
            ok = v >= 0 && v < vertexCount && cornerOf(vertices[v], c[k]);
        }
        if (ok) fillOne(target, clip, c[0], c[1], c[2], wide);
    }
}

}  // namespace gf::raster
