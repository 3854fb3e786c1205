#include "platform/raster/tint_cache.hpp"

#include <algorithm>
#include <vector>

#include "platform/raster/pixel_order.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gf::raster {

namespace {
constexpr uint64_t kKeepFrames = 30;
constexpr long kMaxPixels = 16L << 20;  // 64 MB of copies at most

// x * c / 255, rounded, for bytes.
inline uint32_t mul8(uint32_t x, uint32_t c) {
    uint32_t t = x * c + 128;
    return (t + (t >> 8)) >> 8;
}
}  // namespace

DrawImage TintCache::tinted(const DrawImage& tex, uint32_t rgba) {
    if (rgba == 0xffffffffu || !tex.pixels) return tex;
    auto key = std::make_pair(tex.id, rgba);
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff, a = rgba & 0xff;
    auto px = std::make_shared<Pixels>();
    px->w = tex.pixels->w;
    px->h = tex.pixels->h;
    px->argb.resize(tex.pixels->argb.size());
    const uint32_t* src = tex.pixels->argb.data();
    uint32_t* dst = px->argb.data();
    size_t i = 0;
    const size_t n = px->argb.size();
#if defined(__SSE2__)
    // Four pixels at a time, the same sums as below: a label fading in or out is tinted anew
    // every frame.
    const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
    // The tint's channels in the order of the pixel's bytes.
    const short channel[4] = {short(r), short(g), short(b), short(a)};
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
        uint32_t p = src[i];
        dst[i] = packPixel(mul8(redOf(p), r), mul8(greenOf(p), g), mul8(blueOf(p), b),
                           mul8(alphaOf(p), a));
    }
    DrawImage copy{px->w, px->h, nextId_++, tex.opaque && a == 0xff, px, tex.inked};
    copies_[key] = {copy, frame_};
    pixels_ += long(px->w) * px->h;
    return copy;
}

void TintCache::endFrame() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            pixels_ -= long(it->second.tex.w) * it->second.tex.h;
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    if (pixels_ > kMaxPixels) {  // a long fade of a big panel: drop the oldest first
        std::vector<decltype(copies_)::iterator> byAge;
        for (auto it = copies_.begin(); it != copies_.end(); ++it) byAge.push_back(it);
        std::sort(byAge.begin(), byAge.end(),
                  [](auto x, auto y) { return x->second.lastUsed < y->second.lastUsed; });
        for (auto it : byAge) {
            if (pixels_ <= kMaxPixels / 2 || it->second.lastUsed == frame_) break;
            pixels_ -= long(it->second.tex.w) * it->second.tex.h;
            copies_.erase(it);
        }
    }
    ++frame_;
}

}  // namespace gf::raster
