#include "platform/raster/dirty_region.hpp"

#include <algorithm>

namespace gf::raster {

void DirtyRegion::reset(int w, int h) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    cols_ = (w_ + kTile - 1) / kTile;
    rows_ = (h_ + kTile - 1) / kTile;
    grid_.assign(size_t(cols_) * size_t(rows_), 0);
    tiles_ = 0;
    rects_.clear();
    area_ = 0;
    bounds_ = {};
    built_ = true;
}

void DirtyRegion::add(IntRect r) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, w_), y1 = std::min(r.y + r.h, h_);
    if (x1 <= x0 || y1 <= y0) return;
    const int c0 = x0 / kTile, c1 = (x1 - 1) / kTile, r0 = y0 / kTile, r1 = (y1 - 1) / kTile;
    for (int row = r0; row <= r1; ++row) {
        uint8_t* t = grid_.data() + size_t(row) * size_t(cols_);
        for (int c = c0; c <= c1; ++c) {
            tiles_ += t[c] == 0;
            t[c] = 1;
        }
    }
    built_ = false;
}

void DirtyRegion::build() {
    if (built_) return;
    built_ = true;
    rects_.clear();
    area_ = 0;
    // Runs of tiles row by row; a run with the same ends as one in the row above grows that
    // rectangle down instead of starting one.
    struct Open {
        int c0, c1;
        size_t rect;
    };
    std::vector<Open> above, here;
    for (int row = 0; row < rows_; ++row) {
        here.clear();
        const uint8_t* t = grid_.data() + size_t(row) * size_t(cols_);
        const int y = row * kTile, h = std::min(kTile, h_ - y);
        for (int c = 0; c < cols_;) {
            if (!t[c]) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < cols_ && t[c]) ++c;
            const int x = c0 * kTile, w = std::min(c * kTile, w_) - x;
            auto same = std::find_if(above.begin(), above.end(),
                                     [&](const Open& o) { return o.c0 == c0 && o.c1 == c; });
            if (same != above.end()) {
                rects_[same->rect].h += h;
                here.push_back({c0, c, same->rect});
            } else {
                here.push_back({c0, c, rects_.size()});
                rects_.push_back({x, y, w, h});
            }
            area_ += long(w) * h;
        }
        std::swap(above, here);
    }
    joinNeighbours();
    area_ = 0;
    for (const IntRect& r : rects_) area_ += long(r.w) * r.h;
    bounds_ = {};
    if (!rects_.empty()) {
        int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
        for (const IntRect& r : rects_) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w);
            y1 = std::max(y1, r.y + r.h);
        }
        bounds_ = {x0, y0, x1 - x0, y1 - y0};
    }
}

// Two rectangles become their box where the box costs little more than the two (a slanted
// trail marks runs that shift a tile from band to band) and overlaps no other rectangle: each
// rectangle drawn again costs every draw that reaches it a call of its own.
void DirtyRegion::joinNeighbours() {
    auto box = [](IntRect a, IntRect b) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return IntRect{x0, y0, x1 - x0, y1 - y0};
    };
    auto overlap = [](IntRect a, IntRect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto area = [](IntRect r) { return long(r.w) * r.h; };
    // A rectangle that grew is tried again against every one after it at once; passes repeat
    // until nothing joins (one pass after the last join).
    for (bool joined = true; joined && rects_.size() > 1;) {
        joined = false;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                const IntRect b = box(rects_[i], rects_[j]);
                if (area(b) > area(rects_[i]) + area(rects_[j]) + kJoinSlack) continue;
                bool free = true;
                for (size_t k = 0; k < rects_.size() && free; ++k)
                    free = k == i || k == j || !overlap(b, rects_[k]);
                if (!free) continue;
                rects_[i] = b;
                rects_.erase(rects_.begin() + long(j));
                joined = true;
                j = i;  // from the one after i again
            }
    }
}

const std::vector<IntRect>& DirtyRegion::rects() {
    build();
    return rects_;
}

long DirtyRegion::area() {
    build();
    return area_;
}

IntRect DirtyRegion::bounds() {
    build();
    return bounds_;
}

}  // namespace gf::raster
