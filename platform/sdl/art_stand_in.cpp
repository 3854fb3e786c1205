/*
 * Makes simple sprites and sounds from formulas and offers them as two catalogues of named
 * entries. Looking up an entry draws nothing: the caller runs its function, which returns a fresh
 * image or sample buffer. Most sprites go through one rasteriser that takes a signed distance for
 * the outline and a shade for the grey, while the soft dots and the plain white square fill their
 * pixels directly. The sounds are mono sine waves under an envelope that brings their ends down to
 * silence.
 */
#include "platform/sdl/art_stand_in.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf::art {

namespace {

// Adding 0.5 before the cut rounds to the nearest byte, so 0.5 becomes 128. Copying the bytes
// keeps R, G, B, A in memory order on any machine, which shifting them into an integer would not.
uint32_t pack(float r, float g, float b, float a) {
    auto c = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t bytes[4] = {c(r), c(g), c(b), c(a)};
    uint32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}

// Fills a w x h picture from a signed distance (pixels, negative inside) and a grey shade.
template <class Dist, class Shade>
Image shape(int w, int h, Dist dist, Shade shade) {
    // A negative size allocates nothing, and the loops below then do not run.
    Image img{w, h, std::vector<uint32_t>(size_t(std::max(w, 0)) * size_t(std::max(h, 0)))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = dist(px, py);
            // The edge is smoothed over one pixel: a distance of -0.5 or less is fully covered, 0
            // is half covered, and 0.5 or more is clear.
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            float v = shade(px, py, d);
            img.rgba[size_t(y) * w + x] = pack(v, v, v, cover);
        }
    return img;
}

// Signed distance to a box with corners of radius r, folded into one quadrant by the absolute
// values. For a 256 x 48 bar with r = 24, the point (128, 0.5) gives qy = 23.5 and a distance of
// -0.5, just inside the top edge.
float roundedBox(float px, float py, int w, int h, float r) {
    float qx = std::abs(px - w / 2.0f) - (w / 2.0f - r);
    float qy = std::abs(py - h / 2.0f) - (h / 2.0f - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

Image disc(int w, int h, bool shaded) {
    float r = std::min(w, h) / 2.0f;
    // The extra half pixel makes the smoothed edge end at the radius itself, so the picture's
    // border does not cut it off.
    return shape(
        w, h, [=](float x, float y) { return std::hypot(x - w / 2.0f, y - h / 2.0f) - r + 0.5f; },
        [=](float x, float y, float) {
            if (!shaded) return 1.0f;
            float dx = (x - w * 0.35f) / r, dy = (y - h * 0.35f) / r;
            return 1.0f - 0.35f * std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.3f);
        });
}

Image softDot(int w, int h) {
    Image img{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    float r = std::min(w, h) / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) / r;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            img.rgba[size_t(y) * w + x] = pack(1, 1, 1, a * a);
        }
    return img;
}

}  // namespace

const std::vector<SpriteSpec>& spriteCatalog() {
    static const std::vector<SpriteSpec> catalog = {
        {"circle", 64, 64, true, [](int w, int h) { return disc(w, h, true); }},
        {"circle_flat", 64, 64, true, [](int w, int h) { return disc(w, h, false); }},
        {"particle", 24, 24, true, softDot},
        {"glow", 96, 96, true, softDot},
        {"bar", 256, 48, true,
         [](int w, int h) {
             return shape(
                 w, h, [=](float x, float y) { return roundedBox(x, y, w, h, h / 2.0f); },
                 [](float, float, float) { return 1.0f; });
         }},
        {"panel", 512, 512, true,
         [](int w, int h) {
             float r = std::min(w, h) * 0.08f;
             // The distance is in pixels, so the darker rim stays 6 pixels wide at whatever size
             // the panel is drawn.
             return shape(
                 w, h, [=](float x, float y) { return roundedBox(x, y, w, h, r); },
                 [](float, float, float d) { return d > -6 ? 0.8f : 1.0f; });
         }},
        {"button", 400, 140, true,
         [](int w, int h) {
             float r = h * 0.3f;
             return shape(
                 w, h, [=](float x, float y) { return roundedBox(x, y, w, h, r); },
                 [=](float, float y, float) { return 1.0f - 0.2f * (y / h); });
         }},
        {"white", 8, 8, true,
         [](int w, int h) {
             return Image{w, h, std::vector<uint32_t>(size_t(w) * h, pack(1, 1, 1, 1))};
         }},
    };
    return catalog;
}

}  // namespace gf::art

namespace gf::audio {

namespace {

Pcm tone(float seconds, float f0, float f1, float decay) {
    Pcm pcm;
    size_t n = size_t(seconds * pcm.rate);
    pcm.samples.resize(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / pcm.rate;
        float f = f0 + (f1 - f0) * t / seconds;
        // The phase is summed sample by sample because the pitch slides. Taking sin(2 pi f t) with
        // a changing f would sweep twice as far as f1.
        phase += 2 * 3.14159265358979 * f / pcm.rate;
        // The second factor fades the last 5 ms to zero, so that the clip does not end in a click.
        float env = std::exp(-t * decay) * std::min(1.0f, (seconds - t) * 200.0f);
        pcm.samples[i] = int16_t(std::sin(phase) * env * 0.7f * 32767);
    }
    return pcm;
}

Pcm hum() {
    Pcm pcm;
    const int seconds = 4;
    pcm.samples.resize(size_t(pcm.rate) * seconds);
    const float notes[4] = {220.0f, 261.63f, 329.63f, 293.66f};
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        float t = float(i) / pcm.rate;
        int bar = int(t) % 4;
        float local = t - std::floor(t);
        // Each note rises and falls over 50 ms, which hides both the change of note and the jump
        // from the end back to the start when the clip loops.
        float env = std::min(1.0f, local * 20.0f) * std::min(1.0f, (1 - local) * 20.0f);
        float v = std::sin(2 * 3.14159265f * notes[bar] * t) * 0.5f * env;
        pcm.samples[i] = int16_t(v * 0.5f * 32767);
    }
    return pcm;
}

}  // namespace

const std::vector<ClipSpec>& clipCatalog() {
    static const std::vector<ClipSpec> catalog = {
        {"bounce", false, [] { return tone(0.12f, 660, 440, 25); }},
        {"click", false, [] { return tone(0.05f, 1200, 1000, 60); }},
        {"star", false, [] { return tone(0.3f, 880, 1320, 8); }},
        {"gameover", false, [] { return tone(0.8f, 440, 220, 3); }},
        {"music", true, hum},
    };
    return catalog;
}

}  // namespace gf::audio
