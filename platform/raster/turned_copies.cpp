#include "platform/raster/turned_copies.hpp"

#include <cmath>

namespace gf::raster {

namespace {
constexpr uint64_t kKeepFrames = 2;    // a copy not drawn for this many frames is let go
constexpr long kMaxPixels = 4L << 20;  // 16 MB of kept copies at most; more are drawn unkept
constexpr long kMaxPartPixels = 4096L * 4096;
}  // namespace

bool TurnedCopies::draw(const PixelTarget& target, IntRect clip, const DrawImage& tex, IntRect src,
                        const TurnPlace& place) {
    if (!tex.pixels || !target.pixels) return false;
    const float fx = std::floor(place.x), fy = std::floor(place.y);
    const Key key{tex.pixels.get(), src.x,        src.y,     src.w,   src.h,
                  place.x - fx,     place.y - fy, place.w,   place.h, place.degrees,
                  place.pivotX,     place.pivotY, place.flip};
    auto it = copies_.find(key);
    TurnedPart made;
    const TurnedPart* part = nullptr;
    if (it != copies_.end()) {
        it->second.lastUsed = frame_;
        part = &it->second.part;
    } else {
        TurnPlace within = place;
        within.x = key.fx;
        within.y = key.fy;
        made = turnPart(*tex.pixels, src, within, kMaxPartPixels);
        if (made.pixels.w == 0) return false;
        const long n = long(made.pixels.w) * made.pixels.h;
        if (pixels_ + n <= kMaxPixels) {
            pixels_ += n;
            it = copies_.emplace(key, Copy{tex.pixels, std::move(made), frame_}).first;
            part = &it->second.part;
        } else {
            part = &made;
        }
    }
    blendOver(target, part->pixels, {0, 0, part->pixels.w, part->pixels.h}, int(fx) + part->x,
              int(fy) + part->y, clip, false);
    return true;
}

void TurnedCopies::endFrame() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastUsed + kKeepFrames <= frame_) {
            pixels_ -= long(it->second.part.pixels.w) * it->second.part.pixels.h;
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace gf::raster
