/*
 * Converts rows of 32-bit pixels to opaque R, G, B, A byte order, either the whole frame at once
 * or only where the result differs from what the target already holds. The second way works in
 * horizontal bands: each band's rows widen one shared span of changed columns, and that span
 * becomes a rectangle joined to the one above when this costs little. Both ways use the same
 * conversion, four pixels at a time where SSE2 or wasm SIMD exists, with a one-pixel loop for the
 * rest of the row. The target is tightly packed, while the source may have a wider pitch, counted
 * in pixels.
 */
#include "platform/raster/rgba_frame_copy.hpp"

#include <algorithm>

#include "platform/raster/pixel_order.hpp"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GF_COPY_SIMD 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#define GF_COPY_SIMD 1
#endif

namespace gf::raster {

namespace {

// Two rectangles of neighbouring bands become one when that paints at most this many pixels
// more than the two would: one call to the screen costs about as much as that many pixels.
constexpr long kMergeSlack = 4096;

inline uint32_t rgbaOf(uint32_t p) {
    // Source alpha is dropped in both orders. Otherwise the outer colour bytes swap: 0x00112233
    // becomes 0xff332211.
    if constexpr (kPixelsRgba) return p | 0xff000000u;
    return 0xff000000u | (p & 0xff00u) | (p & 0xffu) << 16 | ((p >> 16) & 0xffu);
}

#if defined(__wasm_simd128__)
// Four pixels: in the page, one byte shuffle.
using Four = v128_t;
inline Four load4(const uint32_t* p) {
    return wasm_v128_load(p);
}
inline void store4(uint32_t* p, Four v) {
    wasm_v128_store(p, v);
}
inline Four rgbaOf4(Four p) {
    if constexpr (kPixelsRgba) return wasm_v128_or(p, wasm_i32x4_splat(int(0xff000000u)));
    return wasm_v128_or(
        wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15),
        wasm_i32x4_splat(int(0xff000000u)));
}
inline Four differ4(Four a, Four b) {
    return wasm_v128_xor(a, b);
}
inline Four either(Four a, Four b) {
    return wasm_v128_or(a, b);
}
inline bool anySet(Four v) {
    return (wasm_i64x2_extract_lane(v, 0) | wasm_i64x2_extract_lane(v, 1)) != 0;
}
#elif defined(__SSE2__)
using Four = __m128i;
inline Four load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store4(uint32_t* p, Four v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline Four rgbaOf4(Four p) {
    if constexpr (kPixelsRgba) return _mm_or_si128(p, _mm_set1_epi32(int(0xff000000u)));
    const __m128i low = _mm_set1_epi32(0xff), green = _mm_set1_epi32(0xff00);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const __m128i red = _mm_and_si128(_mm_srli_epi32(p, 16), low);
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(p, low), 16);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(p, green), opaque), _mm_or_si128(red, blue));
}
inline Four differ4(Four a, Four b) {
    return _mm_xor_si128(a, b);
}
inline Four either(Four a, Four b) {
    return _mm_or_si128(a, b);
}
inline bool anySet(Four v) {
    // Each zero byte compares to 0xff and gives one mask bit, so 0xffff means that all sixteen
    // bytes were zero.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xffff;
}
#endif

void copyRow(const uint32_t* s, uint32_t* d, int w) {
    int x = 0;
#if defined(GF_COPY_SIMD)
    for (; x + 4 <= w; x += 4) store4(d + x, rgbaOf4(load4(s + x)));
#endif
    for (; x < w; ++x) d[x] = rgbaOf(s[x]);
}

// Writes the pixels of the row that differ; [x0, x1) grows to hold them (x0 < 0: none yet).
// Sixteen pixels are looked at a step, and written together when any of them differs.
void copyChangedRow(const uint32_t* s, uint32_t* d, int w, int& x0, int& x1) {
    // The comparison is made after conversion, so a source pixel that differs only in alpha counts
    // as unchanged.
    int x = 0;
#if defined(GF_COPY_SIMD)
    for (; x + 16 <= w; x += 16) {
        const Four a = rgbaOf4(load4(s + x)), b = rgbaOf4(load4(s + x + 4));
        const Four c = rgbaOf4(load4(s + x + 8)), e = rgbaOf4(load4(s + x + 12));
        const Four diff =
            either(either(differ4(a, load4(d + x)), differ4(b, load4(d + x + 4))),
                   either(differ4(c, load4(d + x + 8)), differ4(e, load4(d + x + 12))));
        if (!anySet(diff)) continue;
        store4(d + x, a);
        store4(d + x + 4, b);
        store4(d + x + 8, c);
        store4(d + x + 12, e);
        // The span is shared by all rows of a band, so a later row may start further left than an
        // earlier one. It grows by whole steps of sixteen here, and may therefore take in
        // unchanged pixels.
        if (x0 < 0 || x < x0) x0 = x;
        x1 = std::max(x1, x + 16);
    }
#endif
    for (; x < w; ++x) {
        const uint32_t v = rgbaOf(s[x]);
        if (v == d[x]) continue;
        d[x] = v;
        if (x0 < 0 || x < x0) x0 = x;
        x1 = std::max(x1, x + 1);
    }
}

long area(const IntRect& r) {
    return long(r.w) * long(r.h);
}

}  // namespace

void copyRgba(const uint32_t* from, int fromPitch, uint32_t* to, int w, int h) {
    for (int y = 0; y < h; ++y)
        copyRow(from + size_t(y) * size_t(fromPitch), to + size_t(y) * size_t(w), w);
}

// A null `within` means the whole frame, an empty list means nothing. Changes outside the columns
// looked at are neither copied nor reported, so `within` has to cover whatever was redrawn.
void copyChangedRgba(const uint32_t* from, int fromPitch, uint32_t* to, int w, int h,
                     std::vector<IntRect>& changed, const std::vector<IntRect>* within) {
    changed.clear();
    IntRect open;  // the rectangle still growing downwards (w == 0: none)
    for (int top = 0; top < h; top += kCopyBandRows) {
        const int rows = std::min(kCopyBandRows, h - top);
        int left = 0, right = w;  // the columns looked at in this band
        if (within) {
            // Starting inverted leaves left >= right when no rectangle reaches the band. Several
            // rectangles give one span, including the columns between them.
            left = w;
            right = 0;
            for (const IntRect& r : *within) {
                if (r.w <= 0 || r.h <= 0 || r.y >= top + rows || r.y + r.h <= top) continue;
                left = std::min(left, std::max(r.x, 0));
                right = std::max(right, std::min(r.x + r.w, w));
            }
            if (left >= right) continue;
        }
        int x0 = -1, x1 = 0;
        for (int y = top; y < top + rows; ++y)
            copyChangedRow(from + size_t(y) * size_t(fromPitch) + size_t(left),
                           to + size_t(y) * size_t(w) + size_t(left), right - left, x0, x1);
        if (x0 < 0) continue;
        // The row pass counted from `left`; this brings the span back to frame columns.
        x0 += left;
        x1 += left;
        const IntRect band{x0, top, x1 - x0, rows};
        // A band without changes leaves a gap, and a rectangle above it is never joined across.
        if (open.w > 0 && open.y + open.h == top) {
            const int u0 = std::min(open.x, band.x), u1 = std::max(open.x + open.w, x1);
            const IntRect joined{u0, open.y, u1 - u0, open.h + rows};
            // With 16-row bands, 100 pixels wide each: side by side, the joined 200 x 32 = 6400 is
            // within 3200 + 4096 and they merge; with 200 columns between them, 400 x 32 = 12800
            // is not.
            if (area(joined) <= area(open) + area(band) + kMergeSlack) {
                open = joined;
                continue;
            }
        }
        if (open.w > 0) changed.push_back(open);
        open = band;
    }
    // The last rectangle has no later band to push it out.
    if (open.w > 0) changed.push_back(open);
}

}  // namespace gf::raster
