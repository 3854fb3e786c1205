// The shop's wares must be told apart at a glance: the 15 ball colours also by eyes that
// confuse red and green or blue and yellow, the 10 paddle skins by their pattern alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/art/shop_art.hpp"

namespace {

using namespace gf::art;

using Mat = std::array<std::array<float, 3>, 3>;
// Colour-vision deficiencies at full severity (Machado, Oliveira and Fernandes 2009), applied
// to linear RGB.
const std::array<std::pair<const char*, Mat>, 4> kVisions{{
    {"typical", Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protan", Mat{{{0.152286f, 1.052583f, -0.204868f},
                    {0.114503f, 0.786281f, 0.099216f},
                    {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deutan", Mat{{{0.367322f, 0.860646f, -0.227968f},
                    {0.280085f, 0.672501f, 0.047413f},
                    {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritan", Mat{{{1.255528f, -0.076749f, -0.178779f},
                    {-0.078411f, 0.930809f, 0.147602f},
                    {0.004733f, 0.691367f, 0.303900f}}}},
}};

float toLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct Lab {
    float l, a, b;
};

// CIE L*a*b* (D65) of a linear RGB colour, clamped to the screen's gamut.
Lab toLab(std::array<float, 3> rgb) {
    for (float& c : rgb) c = std::clamp(c, 0.0f, 1.0f);
    const float x = (0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2]) / 0.95047f;
    const float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    const float z = (0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

Lab seen(Color c, const Mat& m) {
    const std::array<float, 3> lin{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    std::array<float, 3> out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i] += m[i][j] * lin[j];
    return toLab(out);
}

TEST(ShopArt, EveryTwoBallColoursStayApartForEveryEye) {
    // 20 units of CIE76 is a difference seen at a glance on a small ball.
    constexpr float kApart = 20;
    for (const auto& [vision, m] : kVisions) {
        for (int i = 1; i <= kShopBallColours; ++i)
            for (int j = i + 1; j <= kShopBallColours; ++j) {
                const Lab a = seen(shopBallColour(i), m), b = seen(shopBallColour(j), m);
                const float d = std::hypot(a.l - b.l, a.a - b.a, a.b - b.b);
                EXPECT_GE(d, kApart) << vision << ": colours " << i << " and " << j;
            }
    }
    // Lightness alone spreads them too: from dark to light across most of the scale.
    float lo = 100, hi = 0;
    for (int k = 1; k <= kShopBallColours; ++k) {
        const float l = seen(shopBallColour(k), kVisions[0].second).l;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    EXPECT_GE(hi - lo, 50);
    EXPECT_GE(lo, 30) << "a ball must still show on the dark field";
}

// Which pixels of the skin wear its accent: lighter or darker than the skin's own middle value.
std::vector<bool> patternMask(const Image& img) {
    std::vector<float> lum;
    for (uint32_t p : img.rgba) {
        const Rgba8 c = unpackRgba(p);
        lum.push_back(c.a == 255 ? 0.3f * c.r + 0.59f * c.g + 0.11f * c.b : -1);
    }
    float lo = 1e9f, hi = -1e9f;
    for (float v : lum)
        if (v >= 0) lo = std::min(lo, v), hi = std::max(hi, v);
    std::vector<bool> mask;
    for (float v : lum) mask.push_back(v >= 0 && v > (lo + hi) / 2);
    return mask;
}

TEST(ShopArt, EveryTwoPaddleSkinsDifferInPattern) {
    std::vector<std::vector<bool>> masks;
    for (int k = 1; k <= kShopPaddleSkins; ++k) {
        const Image img = drawPaddleSkin(320, 64, k);
        ASSERT_EQ(img.w, 320);
        masks.push_back(patternMask(img));
    }
    for (int i = 0; i < kShopPaddleSkins; ++i)
        for (int j = i + 1; j < kShopPaddleSkins; ++j) {
            size_t differ = 0;
            for (size_t p = 0; p < masks[size_t(i)].size(); ++p)
                differ += masks[size_t(i)][p] != masks[size_t(j)][p];
            // The same pattern in swapped colours would count as the same skin.
            const float share = float(differ) / float(masks[size_t(i)].size());
            EXPECT_GE(std::min(share, 1 - share), 0.15f) << "skins " << i + 1 << " and " << j + 1;
        }
}

TEST(ShopArt, EveryWareHasItsSprite) {
    for (int k = 1; k <= kShopBallColours; ++k) EXPECT_NE(findSprite(shopBallSprite(k)), nullptr);
    for (int k = 1; k <= kShopPaddleSkins; ++k) EXPECT_NE(findSprite(paddleSkinSprite(k)), nullptr);
    for (const char* name : {"frame", "icon_lock", "icon_check"})
        EXPECT_NE(findSprite(name), nullptr) << name;
}

}  // namespace
