#include "platform/raster/sprite_images.hpp"

#include <algorithm>
#include <cmath>

#include "platform/art/sprites.hpp"

namespace gf::raster {

namespace {

// The art catalogue, and one plain sprite of the front end's own: "white", an opaque square for
// fills, dimmers and flat backgrounds (any tint, copied without blending).
const std::vector<art::SpriteSpec>& drawable() {
    static const std::vector<art::SpriteSpec> all = [] {
        std::vector<art::SpriteSpec> v = art::spriteCatalog();
        v.push_back({"white", 8, 8, true, [](int w, int h) {
                         art::Image img = art::makeImage(w, h);
                         art::fill(img, art::Color{});
                         return img;
                     }});
        return v;
    }();
    return all;
}

// Exact sizes unused for this many frames are let go; so are sizes asked for only in passing.
constexpr uint64_t kKeepFrames = 240;
}  // namespace

bool SpriteImages::keepable(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && long(w) * h <= kMaxPixels;
}

SpriteImages::SpriteImages(Options options) : options_(options) {}

SpriteImages::~SpriteImages() {
    unload();
}

DrawImage SpriteImages::make(size_t catalogIndex, int w, int h) {
    const art::SpriteSpec& spec = drawable()[catalogIndex];
    art::Image img = spec.draw(w, h);
    if (img.w <= 0 || img.h <= 0 || img.rgba.size() < size_t(img.w) * size_t(img.h)) return {};
    auto px = std::make_shared<Pixels>();
    px->w = img.w;
    px->h = img.h;
    px->argb.resize(size_t(img.w) * size_t(img.h));
    rgbaToArgb(reinterpret_cast<const uint8_t*>(img.rgba.data()), px->argb.data(), px->argb.size());
    return imageOf(std::move(px), nextId_++);
}

void SpriteImages::load(float scale) {
    if (scale <= 0 || scale == scale_) return;
    unload();
    scale_ = scale;
    // Each sprite is drawn when a frame first asks for it, and the rest a few at the end of each
    // frame: the first screen waits only for its own sprites.
    const auto& catalog = drawable();
    for (size_t i = 0; i < catalog.size(); ++i) base_.emplace(catalog[i].name, Base{{}, i});
    unmade_ = catalog.size();
}

bool SpriteImages::ensure(Base& b) {
    if (b.made) return bool(b.tex);
    const art::SpriteSpec& spec = drawable()[b.catalogIndex];
    int w = std::max(1, int(std::lround(spec.w * scale_)));
    int h = std::max(1, int(std::lround(spec.h * scale_)));
    b.tex = make(b.catalogIndex, w, h);
    b.made = true;
    --unmade_;
    return bool(b.tex);
}

void SpriteImages::drawAll() {
    for (auto& [name, b] : base_) ensure(b);
}

void SpriteImages::unload() {
    base_.clear();
    exact_.clear();
    asked_.clear();
    unmade_ = 0;
    scale_ = 0;
}

DrawImage SpriteImages::get(std::string_view name, int w, int h) {
    auto it = base_.find(name);
    if (it == base_.end() || !ensure(it->second)) return {};
    const Base& b = it->second;
    if (!keepable(w, h)) return b.tex;
    if (std::abs(w - b.tex.w) <= 1 && std::abs(h - b.tex.h) <= 1) return b.tex;

    SizeKey key{std::string(name), w, h};
    if (auto e = exact_.find(key); e != exact_.end()) {
        e->second.lastUsed = frame_;
        return e->second.tex;
    }
    Asked& a = asked_[key];
    if (a.lastFrame == frame_) return b.tex;  // asked already this frame, still waiting
    a.frames = a.lastFrame + 1 == frame_ ? a.frames + 1 : 1;
    a.lastFrame = frame_;
    if (a.frames <= options_.settleFrames) return b.tex;
    if (spentPixels_ + long(w) * h > options_.pixelBudget && spentPixels_ > 0) return b.tex;
    DrawImage t = make(b.catalogIndex, w, h);
    if (!t) return b.tex;
    spentPixels_ += long(w) * h;
    asked_.erase(key);
    exact_[key] = {t, frame_};
    return t;
}

void SpriteImages::endFrame() {
    for (auto it = exact_.begin(); it != exact_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            it = exact_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(asked_, [this](const auto& kv) { return frame_ - kv.second.lastFrame > 2; });
    // Sprites no frame has asked for yet are drawn ahead, within what is left of the budget.
    for (auto it = base_.begin(); options_.drawAhead && unmade_ > 0 && it != base_.end(); ++it) {
        if (it->second.made) continue;
        if (spentPixels_ >= options_.pixelBudget / 2) break;
        const art::SpriteSpec& spec = drawable()[it->second.catalogIndex];
        spentPixels_ += long(spec.w * scale_) * long(spec.h * scale_) + 1;
        ensure(it->second);
    }
    spentPixels_ = 0;
    ++frame_;
}

}  // namespace gf::raster
