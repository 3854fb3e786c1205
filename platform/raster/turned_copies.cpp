/*
 * Draws turned image parts by blending ready-made rows of pixels, which are kept between frames. A
 * draw looks for its own copy first, then for the one half a turn away, and only then turns the
 * prepared source. endFrame must close each frame, since copies and prepared sources both age by
 * the frame counter it advances.
 */
#include "platform/raster/turned_copies.hpp"

#include <cmath>

namespace gf::raster {

namespace {
constexpr long kMaxPartPixels = 4096L * 4096;
}  // namespace

bool TurnedCopies::draw(const PixelTarget& target, IntRect clip, const DrawImage& tex, IntRect src,
                        const TurnPlace& place) {
    if (!tex.pixels || !target.pixels) return false;
    // Only the fraction of the place goes into the key, so a part moved by whole pixels finds its
    // copy again: x = 10.25 and x = -3.75 both give 0.25, and the whole 10 or -4 is added back
    // when blending.
    const float fx = std::floor(place.x), fy = std::floor(place.y);
    const Key key{tex.pixels.get(),
                  src.x,
                  src.y,
                  src.w,
                  src.h,
                  place.x - fx,
                  place.y - fy,
                  place.w,
                  place.h,
                  place.pivotX,
                  place.pivotY,
                  place.flip,
                  reducedTurn(place.degrees)};
    auto it = copies_.find(key);
    TurnedRows made;
    const TurnedRows* part = nullptr;
    if (it == copies_.end()) {
        Key across = key;
        across.turn.halfTurned = !across.turn.halfTurned;
        auto other = copies_.find(across);
        if (other != copies_.end() && other->second.part.onHalfPixel) {
            other->second.lastUsed = frame_;
            const TurnedRows& rows = other->second.part;
            blendTurned(target, rows, int(fx) + rows.halfTurnedX(), int(fy) + rows.halfTurnedY(),
                        clip, true);
            ++mirrored_;
            return true;
        }
    }
    if (it != copies_.end()) {
        it->second.lastUsed = frame_;
        part = &it->second.part;
    } else {
        TurnPlace within = place;
        within.x = key.fx;
        within.y = key.fy;
        made = turnRows(prepared(tex, src), within, kMaxPartPixels);
        if (made.empty()) return false;
        ++made_;
        // Read before the part is moved into the map. Past the limit the part stays in the local
        // `made`, which outlives the blend below.
        const long n = made.samples;
        if (pixels_ + n <= maxPixels_) {
            pixels_ += n;
            it = copies_.emplace(key, Copy{tex.pixels, std::move(made), frame_, frame_}).first;
            part = &it->second.part;
        } else {
            part = &made;
        }
    }
    blendTurned(target, *part, int(fx) + part->x, int(fy) + part->y, clip);
    return true;
}

const PreparedPart& TurnedCopies::prepared(const DrawImage& tex, IntRect src) {
    const SourceKey key{tex.pixels.get(), src.x, src.y, src.w, src.h};
    auto it = sources_.find(key);
    if (it == sources_.end())
        it = sources_.emplace(key, Source{tex.pixels, preparePart(*tex.pixels, src), 0}).first;
    it->second.lastUsed = frame_;
    return it->second.part;
}

void TurnedCopies::endFrame() {
    std::erase_if(sources_,
                  [this](const auto& kv) { return kv.second.lastUsed + keepFrames_ <= frame_; });
    for (auto it = copies_.begin(); it != copies_.end();) {
        const Copy& c = it->second;
        // With keepFrames_ at 2, a copy drawn only in frame 5, where it was made, goes at the end
        // of frame 7. Any draw in a later frame puts lastUsed above made and earns the longer
        // span.
        if (c.lastUsed + (c.lastUsed > c.made ? settledFrames_ : keepFrames_) <= frame_) {
            pixels_ -= it->second.part.samples;
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace gf::raster
