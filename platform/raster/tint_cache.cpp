#include "platform/raster/tint_cache.hpp"

#include <algorithm>
#include <vector>

#include "platform/raster/pixel_blend.hpp"

namespace gf::raster {

namespace {
constexpr uint64_t kKeepFrames = 30;
constexpr long kMaxPixels = 16L << 20;  // 64 MB of copies at most
}  // namespace

DrawImage TintCache::tinted(const DrawImage& tex, uint32_t rgba) {
    if (rgba == 0xffffffffu || !tex.pixels) return tex;
    if (auto it = copies_.find(std::make_pair(tex.id, rgba)); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    return make(tex, rgba);
}

DrawImage TintCache::tintedUnlessFading(const DrawImage& tex, uint32_t rgba) {
    if (rgba == 0xffffffffu || !tex.pixels) return tex;
    if (auto it = copies_.find(std::make_pair(tex.id, rgba)); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    // The picture was asked for last frame in colours without copies, and not in this one:
    // its tint is changing. A colour asked for again in the same frame (the picture drawn in
    // several parts, or twice) gets the same answer; one that holds for a frame gets a copy.
    Misses& m = misses_[tex.id];
    if (m.frame != frame_) {
        m.before.clear();
        if (m.frame + 1 == frame_)
            for (const auto& [colour, fading] : m.now) m.before.push_back(colour);
        m.now.clear();
        m.frame = frame_;
    }
    for (const auto& [colour, fading] : m.now)
        if (colour == rgba) return fading ? DrawImage{} : make(tex, rgba);
    const bool fading =
        !m.before.empty() && std::find(m.before.begin(), m.before.end(), rgba) == m.before.end();
    m.now.push_back({rgba, fading});
    return fading ? DrawImage{} : make(tex, rgba);
}

DrawImage TintCache::make(const DrawImage& tex, uint32_t rgba) {
    const uint32_t a = rgba & 0xff;
    auto px = std::make_shared<Pixels>();
    px->w = tex.pixels->w;
    px->h = tex.pixels->h;
    px->argb.resize(tex.pixels->argb.size());
    tintRow(px->argb.data(), tex.pixels->argb.data(), px->argb.size(), rgba);
    auto key = std::make_pair(tex.id, rgba);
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
    std::erase_if(misses_, [this](const auto& kv) { return kv.second.frame + 1 < frame_; });
    ++frame_;
}

}  // namespace gf::raster
