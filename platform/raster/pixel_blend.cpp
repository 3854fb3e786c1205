/*
 * Lays straight-alpha pixel words, tinted pictures and single colours onto a 32-bit target, with
 * integer arithmetic on one byte per channel. The public blends first cut their rectangle against
 * the clip and the target, then walk it row by row and hand each row to the widest kernel at hand:
 * AVX2 if the processor reports it, else SSE2 where compiled in, with a scalar loop for what is
 * left over. A tinted blend is two such stages, tintRow into a small buffer and then the ordinary
 * row blend. Nothing here allocates memory, and the only state kept between calls is the
 * remembered AVX2 answer.
 */
#include "platform/raster/pixel_blend.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/raster/channel_maths.hpp"
#include "platform/raster/pixel_order.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This only compiles the AVX2 kernels in. They carry their own target attribute, so the rest of
// the file is built for the baseline processor, and hasAvx2 decides at run time whether they may
// be called.
#define GF_BLEND_AVX2 1
#endif

namespace gf::raster {

namespace {

// Red and blue get the same treatment in place, so either channel order works as long as source
// and target share it. Example: 0x80ff0000 over 0xff0000ff has a = 128 and na = 127, giving
// 0xff80007f.
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // The colour stays but the top byte is still set, since a target word may carry an unused byte
    // there.
    if (a == 0) return d | 0xff000000u;
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    uint32_t r = div255(((s >> 16) & 0xff) * a + ((d >> 16) & 0xff) * na);
    uint32_t g = div255(((s >> 8) & 0xff) * a + ((d >> 8) & 0xff) * na);
    uint32_t b = div255((s & 0xff) * a + (d & 0xff) * na);
    return 0xff000000u | r << 16 | g << 8 | b;
}

// Groups of four take one of three ways: all clear, all opaque, or mixed. One partly covered pixel
// sends its whole group through the full sum. Without SSE2 the scalar loop at the end does the
// entire row.
void blendRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i opaqueA = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i alpha = _mm_and_si128(sp, opaqueA);
        // The byte mask has one bit for each of the 16 bytes, so 0xffff means that all four pixels
        // passed the comparison.
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xffff) continue;  // four clear pixels: the target stays
        int full = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaqueA));
        if (full == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Bytes are widened to 16 bits to make room for the products: the low half holds pixels 0
        // and 1, the high half pixels 2 and 3.
        __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
        __m128i dlo = _mm_unpacklo_epi8(dp, zero), dhi = _mm_unpackhi_epi8(dp, zero);
        // Each pixel's alpha in all four of its 16-bit lanes.
        __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff);
        __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff);
        // s * a + d * (255 - a) is at most 255 * 255 = 65025, and with the rounding terms below at
        // most 65407, so an unsigned 16-bit lane never overflows.
        __m128i rlo = _mm_add_epi16(_mm_mullo_epi16(slo, alo),
                                    _mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo)));
        __m128i rhi = _mm_add_epi16(_mm_mullo_epi16(shi, ahi),
                                    _mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi)));
        // Division by 255 with rounding, without a divide: add 128, add the sum's own high byte,
        // keep the high byte. For s = 200, d = 100, a = 128 the sum is 38300, then 38428, then
        // 38578, and the result is 150.
        rlo = _mm_add_epi16(rlo, c128);
        rhi = _mm_add_epi16(rhi, c128);
        rlo = _mm_srli_epi16(_mm_add_epi16(rlo, _mm_srli_epi16(rlo, 8)), 8);
        rhi = _mm_srli_epi16(_mm_add_epi16(rhi, _mm_srli_epi16(rhi, 8)), 8);
        // The alpha lane went through the same sum and holds no useful value, so it is overwritten
        // with 255 to keep the target opaque.
        __m128i out = _mm_or_si128(_mm_packus_epi16(rlo, rhi), opaqueA);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) d[i] = blendPixel(s[i], d[i]);
}

#if defined(GF_BLEND_AVX2)
// The same blend, eight pixels at a time, where the processor has AVX2 (asked once at run time):
// the same sums in the same order, so both give the same bits. Clear pixels leave the target as
// it is, opaque ones replace it.
__attribute__((target("avx2"))) inline __m256i blendEightAvx2(__m256i sp, __m256i dp) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
    const __m256i opaqueA = _mm256_set1_epi32(int(0xff000000u));
    // Unpacking and packing both work within each 128-bit half, so the pixels come back in
    // their order.
    const __m256i slo = _mm256_unpacklo_epi8(sp, zero), shi = _mm256_unpackhi_epi8(sp, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(dp, zero), dhi = _mm256_unpackhi_epi8(dp, zero);
    // Selector 0xff repeats the fourth word of each group of four, which is the alpha in either
    // channel order.
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
    __m256i rlo = _mm256_add_epi16(_mm256_mullo_epi16(slo, alo),
                                   _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo)));
    __m256i rhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi),
                                   _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi)));
    rlo = _mm256_add_epi16(rlo, c128);
    rhi = _mm256_add_epi16(rhi, c128);
    rlo = _mm256_srli_epi16(_mm256_add_epi16(rlo, _mm256_srli_epi16(rlo, 8)), 8);
    rhi = _mm256_srli_epi16(_mm256_add_epi16(rhi, _mm256_srli_epi16(rhi, 8)), 8);
    return _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), opaqueA);
}

// Call this only after hasAvx2 has returned true; on a processor without AVX2 these instructions
// fault.
__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaqueA = _mm256_set1_epi32(int(0xff000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alpha = _mm256_and_si256(sp, opaqueA);
        // All 32 byte bits set reads as -1 in a signed int: eight pixels matched.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaqueA)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sp);
            continue;
        }
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), blendEightAvx2(sp, dp));
    }
    if (i == n) return;
    // The last one to seven pixels through a mask, the same sums (a row of a small sprite is
    // mostly this tail). Masked-off lanes are neither read nor written.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // With three pixels left, lanes 0 to 2 compare as greater and become all ones, while lanes 3
    // to 7 become zero.
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    const __m256i sp = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
    const __m256i alpha = _mm256_and_si256(sp, opaqueA);
    // Masked-off lanes load as zero and so count as clear here. For the same reason an all-opaque
    // test could never pass on the tail; opaque pixels go through the sum, which returns them
    // unchanged.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) return;
    const __m256i dp = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mask);
    // The blend turns the masked-off lanes into opaque black, so the store needs the mask as well,
    // or it would write past the row's end.
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, blendEightAvx2(sp, dp));
}

// A colour's share `add` (s * a + 128 per channel) over `n` pixels, keeping `keep` of each.
__attribute__((target("avx2"))) int fillRowAvx2(uint32_t* d, int n, uint32_t keep, uint32_t sr,
                                                uint32_t sg, uint32_t sb) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k = _mm256_set1_epi16(short(keep));
    // The shares can exceed 32767 and turn negative as shorts, but the bits are the same, and the
    // logical shifts below read them as unsigned. The alpha lane adds nothing because it is forced
    // to 255 afterwards.
    const __m256i add =
        _mm256_set_epi16(0, short(sr), short(sg), short(sb), 0, short(sr), short(sg), short(sb), 0,
                         short(sr), short(sg), short(sb), 0, short(sr), short(sg), short(sb));
    const __m256i opaqueA = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), k), add);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), k), add);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaqueA));
    }
    // The number of pixels done, a multiple of eight; the caller carries on from there.
    return i;
}

bool hasAvx2() {
    // A function-local static, so the processor is asked on the first call and later calls only
    // read the answer.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}
#endif

// Opaque rows are plain copies that stay in the cache: everything drawn after a whole-screen
// background reads the target back at once. Streaming stores that skip the cache copied the
// background faster on its own but left every later blend waiting on memory (play frame at
// 1080 x 1920: 1.3 ms with plain copies against 1.9 ms streaming).
void copyRow(uint32_t* d, const uint32_t* s, int n) {
    std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
}

}  // namespace

void blendOver(const PixelTarget& t, const Pixels& px, IntRect src, int x, int y, IntRect clip,
               bool opaque) {
    // Clip against the source picture, the clip rectangle and the target.
    src.w = std::min(src.w, px.w - src.x);
    // A part reaching past the picture is shortened here. If it starts beyond the edge its size
    // turns zero or negative, and the empty test below ends the call.
    src.h = std::min(src.h, px.h - src.y);
    int x0 = std::max({x, clip.x, 0}), y0 = std::max({y, clip.y, 0});
    int x1 = std::min({x + src.w, clip.x + clip.w, t.w});
    int y1 = std::min({y + src.h, clip.y + clip.h, t.h});
    if (x1 <= x0 || y1 <= y0 || src.x < 0 || src.y < 0) return;
    const int n = x1 - x0;
#if defined(GF_BLEND_AVX2)
    const bool avx2 = hasAvx2();
#endif
    for (int row = y0; row < y1; ++row) {
        // Cutting the left or top edge moves the start in the source by the same amount: with x =
        // -5, x0 = 0 and src.x = 0, reading starts at column 5. Widening to size_t comes before
        // the multiplication, so large pictures do not overflow an int.
        const uint32_t* s = px.argb.data() + size_t(src.y + row - y) * px.w + (src.x + x0 - x);
        uint32_t* d = t.pixels + size_t(row) * t.pitch + x0;
        // The flag is taken at its word: the source's alpha is not looked at, and its top byte
        // lands in the target as it is.
        if (opaque) copyRow(d, s, n);
#if defined(GF_BLEND_AVX2)
        else if (avx2)
            blendRowAvx2(d, s, n);
#endif
        else
            blendRow(d, s, n);
    }
}

// Alpha is multiplied like the colours, so a tint's alpha fades the picture. A channel of 255
// leaves its bytes unchanged, and 200 times 128 gives 100.
void tintRow(uint32_t* dst, const uint32_t* src, size_t n, uint32_t rgba) {
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
    auto mul8 = [](uint32_t x, uint32_t c) {
        const uint32_t t = x * c + 128;
        return (t + (t >> 8)) >> 8;
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, the same sums as below.
    const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
    // The tint's channels in the order of the pixel's bytes.
    const short channel[4] = {short(r), short(g), short(b), short(a)};
    // In the default order the lowest byte is blue, so t0 takes b; with GF_PIXELS_RGBA it takes r.
    // The tint itself always arrives as RGBA8, whatever the pixel order.
    const short t0 = channel[channelOfByte(0)], t1 = channel[channelOfByte(1)],
                t2 = channel[channelOfByte(2)], t3 = channel[3];
    const __m128i tint = _mm_set_epi16(t3, t2, t1, t0, t3, t2, t1, t0);
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), tint), c128);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), tint), c128);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = src[i];
        dst[i] = packPixel(mul8(redOf(p), r), mul8(greenOf(p), g), mul8(blueOf(p), b),
                           mul8(alphaOf(p), a));
    }
}

// Clips exactly as blendOver does, so a fading picture covers the same pixels as a tinted copy
// laid at the same place.
void blendOverTinted(const PixelTarget& t, const Pixels& px, IntRect src, int x, int y,
                     IntRect clip, uint32_t rgba) {
    src.w = std::min(src.w, px.w - src.x);
    src.h = std::min(src.h, px.h - src.y);
    const int x0 = std::max({x, clip.x, 0}), y0 = std::max({y, clip.y, 0});
    const int x1 = std::min({x + src.w, clip.x + clip.w, t.w});
    const int y1 = std::min({y + src.h, clip.y + clip.h, t.h});
    if (x1 <= x0 || y1 <= y0 || src.x < 0 || src.y < 0) return;
#if defined(GF_BLEND_AVX2)
    const bool avx2 = hasAvx2();
#endif
    // Each row tinted a piece at a time into a buffer that stays in the cache, then blended.
    constexpr int kPiece = 512;
    uint32_t piece[kPiece];
    for (int row = y0; row < y1; ++row) {
        const uint32_t* s = px.argb.data() + size_t(src.y + row - y) * px.w + (src.x + x0 - x);
        uint32_t* d = t.pixels + size_t(row) * t.pitch + x0;
        // A row of 1080 pixels goes through as 512, 512 and 56. The source is only read, since the
        // same picture may be drawn again in another tint.
        for (int at = 0; at < x1 - x0; at += kPiece) {
            const int n = std::min(kPiece, x1 - x0 - at);
            tintRow(piece, s + at, size_t(n), rgba);
#if defined(GF_BLEND_AVX2)
            if (avx2) {
                blendRowAvx2(d + at, piece, n);
                continue;
            }
#endif
            blendRow(d + at, piece, n);
        }
    }
}

// The colour is a word already in the target's channel order, alpha on top; the blend works on bit
// positions and never asks which channel is red.
void fillOver(const PixelTarget& t, IntRect rect, IntRect clip, uint32_t argb) {
    const int x0 = std::max({rect.x, clip.x, 0}), y0 = std::max({rect.y, clip.y, 0});
    const int x1 = std::min({rect.x + rect.w, clip.x + clip.w, t.w});
    const int y1 = std::min({rect.y + rect.h, clip.y + clip.h, t.h});
    const uint32_t a = argb >> 24;
    if (x1 <= x0 || y1 <= y0 || a == 0) return;
    const int n = x1 - x0;
    if (a == 255) {
        for (int row = y0; row < y1; ++row)
            std::fill_n(t.pixels + size_t(row) * t.pitch + x0, n, argb);
        return;
    }
    // The colour's share is the same for every pixel: s * a + 128 once, then d * (255 - a).
    const uint32_t na = 255 - a;
    // With a = 128 a channel of 255 gives 32768 here. Over a target channel of 0 that mixes to
    // 128, over 255 to 255.
    const uint32_t sr = ((argb >> 16) & 0xff) * a + 128, sg = ((argb >> 8) & 0xff) * a + 128,
                   sb = (argb & 0xff) * a + 128;
    auto mix = [](uint32_t x) { return (x + (x >> 8)) >> 8; };
#if defined(GF_BLEND_AVX2)
    const bool avx2 = hasAvx2();
#endif
    for (int row = y0; row < y1; ++row) {
        uint32_t* d = t.pixels + size_t(row) * t.pitch + x0;
        int i = 0;
#if defined(GF_BLEND_AVX2)
        // The loops share i, each taking over where the wider one stopped: 15 pixels go as eight,
        // four and three.
        if (avx2) i = fillRowAvx2(d, n, na, sr, sg, sb);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_set1_epi16(short(na));
        const __m128i add =
            _mm_set_epi16(0, short(sr), short(sg), short(sb), 0, short(sr), short(sg), short(sb));
        const __m128i opaqueA = _mm_set1_epi32(int(0xff000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), keep), add);
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), keep), add);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_or_si128(_mm_packus_epi16(lo, hi), opaqueA));
        }
#endif
        for (; i < n; ++i) {
            const uint32_t p = d[i];
            d[i] = 0xff000000u | mix(sr + ((p >> 16) & 0xff) * na) << 16 |
                   mix(sg + ((p >> 8) & 0xff) * na) << 8 | mix(sb + (p & 0xff) * na);
        }
    }
}

// An empty picture is not uniform, so a caller may read the first pixel after a true answer. The
// scan stops at the first differing word, and alpha counts as part of the word.
bool uniform(const Pixels& px) {
    return !px.argb.empty() && std::all_of(px.argb.begin(), px.argb.end(),
                                           [&](uint32_t p) { return p == px.argb.front(); });
}

}  // namespace gf::raster
