// Draws one picture through the software rasteriser (fills, tinted, stretched, turned and
// mirrored images, parts, a radial sweep, coloured triangles, translucent panels) and writes it
// as red, green, blue bytes a pixel. Built twice, in the desktop's channel order and in the
// page's (GF_PIXELS_RGBA): both must write the same bytes, so that the page shows what the
// desktop draws.
//   raster_order_probe OUT             writes the picture
//   raster_order_probe OUT --same FILE writes it, then fails where it differs from FILE
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/raster/pixel_order.hpp"
#include "platform/raster/pixel_painter.hpp"

namespace {

using namespace gf;
using namespace gf::raster;

constexpr int kW = 160, kH = 120;

// A picture of RGBA bytes with red, green and blue each running its own way, and alpha from
// clear at the edges to opaque in the middle.
DrawImage picture(int w, int h, uint32_t id, bool opaque) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(255 * x / (w - 1));
            p[1] = uint8_t(255 * y / (h - 1));
            p[2] = uint8_t((x * 7 + y * 13) & 0xff);
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            p[3] = opaque ? 255 : uint8_t(std::min(255, edge * 60));
        }
    auto px = std::make_shared<Pixels>();
    px->w = w;
    px->h = h;
    px->argb.resize(size_t(w) * h);
    rgbaToArgb(rgba.data(), px->argb.data(), px->argb.size());
    return imageOf(px, id);
}

std::vector<uint8_t> draw() {
    std::vector<uint32_t> target(size_t(kW) * kH, 0);
    PixelPainter p;
    p.setTarget({target.data(), kW, kH, kW});
    p.beginFrame(kW, kH);
    const DrawImage clear = picture(24, 16, 1, false), solid = picture(20, 20, 2, true);
    p.fill({0, 0, kW, kH}, Color::rgba8(20, 60, 140));
    p.fill({10, 10, 50, 30}, Color::rgba8(230, 120, 10, 140));
    p.image(clear, {30, 30}, {24, 16}, 0, false, Color{});
    p.image(clear, {80, 30}, {24, 16}, 0, false, Color::rgba8(255, 200, 60, 200));
    p.image(clear, {120, 30}, {40, 28}, 0, false, Color::rgba8(90, 255, 160));
    p.image(clear, {30, 80}, {24, 16}, 33, false, Color::rgba8(255, 128, 255));
    p.image(solid, {80, 80}, {30, 30}, -70, true, Color{});
    p.image(solid, {130, 80}, {20, 20}, 0, true, Color::rgba8(200, 255, 100, 180));
    p.imagePart(solid, {4, 4, 12, 8}, {5, 100, 30, 16}, Color::rgba8(255, 255, 255, 220));
    p.radial(solid, {100, 95, 24, 24}, 0.7f, Color::rgba8(255, 90, 30));
    const ColorVertex v[] = {
        {40, 60, 255, 50, 25, 230}, {150, 70, 25, 230, 100, 100}, {90, 118, 80, 25, 255, 255}};
    const int idx[] = {0, 1, 2};
    p.triangles(v, 3, idx, 3);
    const DrawImage panel =
        imageOf(std::make_shared<Pixels>(
                    Pixels{2,
                           2,
                           {packPixel(250, 30, 90, 120), packPixel(250, 30, 90, 120),
                            packPixel(250, 30, 90, 120), packPixel(250, 30, 90, 120)}}),
                3);
    p.imagePart(panel, {0, 0, 2, 2}, {60, 0, 90, 12}, Color::rgba8(180, 255, 255));
    p.endFrame();
    std::vector<uint8_t> rgb;
    for (uint32_t w : target) {
        rgb.push_back(uint8_t(redOf(w)));
        rgb.push_back(uint8_t(greenOf(w)));
        rgb.push_back(uint8_t(blueOf(w)));
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--same") == 0)) {
        std::fprintf(stderr, "usage: raster_order_probe OUT [--same FILE]\n");
        return 2;
    }
    const std::vector<uint8_t> rgb = draw();
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    const char* order = kPixelsRgba ? "RGBA" : "ARGB";
    if (argc == 2) return 0;
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<uint8_t> other{std::istreambuf_iterator<char>(in), {}};
    if (other.size() != rgb.size()) {
        std::fprintf(stderr, "%s: %s holds %zu bytes, not %zu\n", order, argv[3], other.size(),
                     rgb.size());
        return 1;
    }
    long differ = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (std::memcmp(&rgb[i], &other[i], 3) != 0) {
            if (differ++ == 0)
                std::fprintf(stderr,
                             "%s: pixel %zu, %zu is %d %d %d, the other order drew %d %d %d\n",
                             order, (i / 3) % kW, (i / 3) / kW, rgb[i], rgb[i + 1], rgb[i + 2],
                             other[i], other[i + 1], other[i + 2]);
        }
    if (differ) std::fprintf(stderr, "%s: %ld of %d pixels differ\n", order, differ, kW * kH);
    std::printf("%s: %ld of %d pixels differ\n", order, differ, kW * kH);
    return differ ? 1 : 0;
}
