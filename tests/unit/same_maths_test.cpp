// The simulation's float maths (platform/core/same_maths.cpp) stands in for the C library's:
// within an ulp of the true value (glibc's double functions, correctly rounded, as the
// reference), with the C library's answers at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

int32_t ordered(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? std::numeric_limits<int32_t>::min() - i : i;
}

int64_t ulps(float a, float b) {
    return std::llabs(int64_t(ordered(a)) - int64_t(ordered(b)));
}

// Volatile: the compiler must call the functions, not work them out itself.
float call(float (*f)(float), float x) {
    volatile float v = x;
    return f(v);
}

// The sines worked out one at a time, each series on its own, in double precision with the
// answer turned to float at the end. Kept here as they stand so that any change to the way the
// game's answers are reached (kept answers, both series at once, the order of the steps) shows
// if it moves a single bit.
namespace one_at_a_time {

double nearest(double x) {
    constexpr double kShift = 6755399441055744.0;
    return x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
}

double sinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double cosSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;
    p = p * r2 - 1.0 / 20922789888000.0;
    p = p * r2 + 1.0 / 87178291200.0;
    p = p * r2 - 1.0 / 479001600.0;
    p = p * r2 + 1.0 / 3628800.0;
    p = p * r2 - 1.0 / 40320.0;
    p = p * r2 + 1.0 / 720.0;
    p = p * r2 - 1.0 / 24.0;
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

void sinCos(double x, double& s, double& c) {
    constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
    constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kPiOver2 = 1.57079632679489655800e+00;
    double n = nearest(x * kTwoOverPi);
    double r;
    if ((n < 0 ? -n : n) < 1048576.0) {
        r = (x - n * kPiOver2Hi) - n * kPiOver2Lo;
    } else {
        const double turns = nearest(x / (4 * kPiOver2));
        r = x - turns * (4 * kPiOver2);
        n = nearest(r * kTwoOverPi);
        r = r - n * kPiOver2;
    }
    const double sr = sinSeries(r), cr = cosSeries(r);
    switch (int(int64_t(n) & 3)) {
        case 0:
            s = sr, c = cr;
            break;
        case 1:
            s = cr, c = -sr;
            break;
        case 2:
            s = -sr, c = -cr;
            break;
        default:
            s = -cr, c = sr;
            break;
    }
}

bool finite(double x) {
    return x - x == 0;
}

struct Answer {
    float s, c, sin, cos, tan;
};

Answer of(float x) {
    if (!finite(x)) return {x - x, x - x, x - x, x - x, x - x};
    if (x == 0) return {x, 1, x, 1, x};
    double s, c;
    sinCos(x, s, c);
    return {float(s), float(c), float(s), float(c), float(s / c)};
}

}  // namespace one_at_a_time

uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

float floatOf(uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

one_at_a_time::Answer oursOf(float x) {
    one_at_a_time::Answer a{};
    volatile float v = x;
    ::sincosf(v, &a.s, &a.c);
    a.sin = ::sinf(v);
    a.cos = ::cosf(v);
    a.tan = ::tanf(v);
    return a;
}

// Every answer, sincosf's pair, sinf, cosf and tanf, has the bits of the sines worked out one
// at a time: at the edges (zeros, subnormals, the largest floats, infinities, NaNs with their
// payloads, the quadrants' borders, where the reduction changes its way, answers next to a
// float's rounding border), over floats drawn from their bits, over the angles the game turns
// through, and far out. Each angle is asked among others so that it is answered both worked out
// anew and kept, in the newer and the older place of its set.
TEST(SameMaths, EveryAnswerHasTheBitsOfTheSinesWorkedOutOneAtATime) {
    std::vector<float> angles;
    const uint32_t edgeBits[] = {
        0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u, 0x7f7fffffu,
        0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7f800001u,
        0x7fc12345u, 0xffbfffffu, 0x3f800000u, 0x33800000u, 0x39800000u,
    };
    // Angles whose sine, cosine or tangent lies within a few ulps of double precision of the
    // middle between two floats: a step taken in another order rounds them the other way.
    const uint32_t nearTheMiddle[] = {
        0x3a852018u, 0x3b434e12u, 0x3c107fe6u, 0x3cfcfbffu, 0x3d0650eau, 0x3d58a0eau,
        0x3dac4fc0u, 0x3dcf5597u, 0x3e19205eu, 0x3e5fa70eu, 0x3ea0e6efu, 0x3ea2fef4u,
        0x3ef32001u, 0x3ef3830fu, 0x3f8626a5u, 0x3fa0fa4eu, 0x3faa2672u, 0x3fdb3c0eu,
        0x4010a4bfu, 0x401f2100u, 0x40259f7cu, 0x408174ddu, 0x40e67f59u, 0x40e70813u,
    };
    for (uint32_t b : edgeBits) angles.push_back(floatOf(b));
    for (uint32_t b : nearTheMiddle)
        for (uint32_t sign : {0u, 0x80000000u}) angles.push_back(floatOf(b | sign));
    const double borders[] = {M_PI / 4,           M_PI / 2, 3 * M_PI / 4, M_PI,
                              3 * M_PI / 2,       2 * M_PI, 100 * M_PI,   1024 * M_PI,
                              1048576 * M_PI / 2, 1e5,      1e10,         1e30};
    for (double d : borders)
        for (float f : {float(d), -float(d)}) {
            float below = f, above = f;
            for (int i = 0; i < 4; ++i) {
                angles.push_back(below);
                angles.push_back(above);
                below = std::nextafter(below, 0.0f);
                above = std::nextafter(above, 2 * f);
            }
        }
    std::mt19937 rng(25);
    std::uniform_int_distribution<uint32_t> anyBits;
    for (int i = 0; i < 1000000; ++i) angles.push_back(floatOf(anyBits(rng)));
    std::uniform_real_distribution<float> turn(-8, 8), far(-2e6f, 2e6f);
    for (int i = 0; i < 1000000; ++i) angles.push_back(turn(rng));
    for (int i = 0; i < 250000; ++i) angles.push_back(far(rng));
    // Angles that differ in their last bits only, as a turning body's do from step to step.
    for (int i = 0; i < 250000; ++i) angles.push_back(floatOf(bitsOf(turn(rng)) ^ (i & 15)));
    std::shuffle(angles.begin() + 17, angles.end(), rng);  // the first asked is +0

    size_t wrong = 0;
    const size_t back[] = {0, 1, 0, 3, 200, 600};  // asked anew, then again after others
    for (size_t i = 0; i < angles.size(); ++i)
        for (size_t b : back) {
            if (b > i) continue;
            const float x = angles[i - b];
            const one_at_a_time::Answer want = one_at_a_time::of(x), got = oursOf(x);
            if (std::memcmp(&want, &got, sizeof want) != 0 && ++wrong <= 10)
                ADD_FAILURE() << "angle bits 0x" << std::hex << bitsOf(x) << ": sincosf 0x"
                              << bitsOf(got.s) << " 0x" << bitsOf(got.c) << ", want 0x"
                              << bitsOf(want.s) << " 0x" << bitsOf(want.c) << "; sinf 0x"
                              << bitsOf(got.sin) << " cosf 0x" << bitsOf(got.cos) << " tanf 0x"
                              << bitsOf(got.tan) << ", want 0x" << bitsOf(want.tan);
        }
    EXPECT_EQ(wrong, 0u);
}

TEST(SameMaths, WithinAnUlpOfTheTrueValueAndMostlyExact) {
    std::mt19937 rng(7);
    struct Case {
        const char* name;
        float (*ours)(float);
        double (*truth)(double);
        float lo, hi;
    };
    const Case cases[] = {
        {"sinf", ::sinf, static_cast<double (*)(double)>(std::sin), -100, 100},
        {"cosf", ::cosf, static_cast<double (*)(double)>(std::cos), -100, 100},
        {"tanf", ::tanf, static_cast<double (*)(double)>(std::tan), -1.5f, 1.5f},
        {"sinf far", ::sinf, static_cast<double (*)(double)>(std::sin), -1e5f, 1e5f},
        {"sinf small", ::sinf, static_cast<double (*)(double)>(std::sin), -1e-3f, 1e-3f},
    };
    for (const Case& c : cases) {
        std::uniform_real_distribution<float> pick(c.lo, c.hi);
        int exact = 0;
        const int n = 200000;
        for (int i = 0; i < n; ++i) {
            const float x = pick(rng);
            const float got = call(c.ours, x), want = float(c.truth(x));
            ASSERT_LE(ulps(got, want), 1) << c.name << "(" << x << ")";
            exact += got == want;
        }
        EXPECT_GT(exact, n * 999 / 1000) << c.name;
    }
}

TEST(SameMaths, Atan2AndHypotWithinAnUlp) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pick(-50, 50);
    for (int i = 0; i < 200000; ++i) {
        volatile float y = pick(rng), x = pick(rng);
        ASSERT_LE(ulps(::atan2f(y, x), float(std::atan2(double(y), double(x)))), 1)
            << y << " " << x;
        ASSERT_LE(ulps(::hypotf(y, x), float(std::hypot(double(y), double(x)))), 1)
            << y << " " << x;
    }
}

TEST(SameMaths, SinCosGivesTheSameBitsAsSinAndCos) {
    for (float x = -20; x < 20; x += 0.0137f) {
        float s = 0, c = 0;
        ::sincosf(x, &s, &c);
        EXPECT_EQ(s, call(::sinf, x));
        EXPECT_EQ(c, call(::cosf, x));
    }
}

// The last angles' answers are kept per thread: an angle asked again, after others that took
// its place, answers the bits it answered first, on a thread that has asked nothing before as on
// one that has asked much (a fresh thread starts with every kept answer empty).
TEST(SameMaths, AnAngleAskedAgainAnswersTheSameBits) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pick(-50, 50);
    std::vector<float> angles(4096);
    for (float& a : angles) a = pick(rng);
    angles[17] = 0.0f;
    angles[18] = -0.0f;
    struct Answer {
        float s, c, sin, cos, tan;
    };
    const auto answer = [](float x) {
        Answer a{};
        ::sincosf(x, &a.s, &a.c);
        a.sin = call(::sinf, x);
        a.cos = call(::cosf, x);
        a.tan = call(::tanf, x);
        return a;
    };
    std::vector<Answer> first, again;
    std::thread([&] {
        for (float x : angles) first.push_back(answer(x));
    }).join();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < angles.size(); i += 2 - size_t(pass)) answer(angles[i]);
    for (float x : angles) again.push_back(answer(x));
    for (size_t i = 0; i < angles.size(); ++i) {
        const float x = angles[i];
        EXPECT_EQ(std::memcmp(&first[i], &again[i], sizeof(Answer)), 0) << x;
        EXPECT_LE(ulps(first[i].s, float(std::sin(double(x)))), 1) << x;
        EXPECT_LE(ulps(first[i].c, float(std::cos(double(x)))), 1) << x;
    }
    EXPECT_TRUE(std::signbit(again[18].s));
    EXPECT_EQ(again[17].c, 1.0f);
}

TEST(SameMaths, EdgesAsTheCLibraryAnswersThem) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(call(::sinf, 0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(call(::sinf, -0.0f)));
    EXPECT_EQ(call(::cosf, 0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(call(::sinf, inf)));
    EXPECT_TRUE(std::isnan(call(::cosf, -inf)));
    EXPECT_TRUE(std::isnan(call(::tanf, nan)));
    EXPECT_EQ(::atan2f(0.0f, -1.0f), float(M_PI));
    EXPECT_EQ(::atan2f(-0.0f, -1.0f), -float(M_PI));
    EXPECT_EQ(::atan2f(1.0f, 0.0f), float(M_PI / 2));
    EXPECT_EQ(::atan2f(inf, -inf), float(3 * M_PI / 4));
    EXPECT_EQ(::atan2f(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(::atan2f(nan, 1.0f)));
    EXPECT_EQ(::hypotf(inf, nan), inf);
    EXPECT_EQ(::hypotf(3.0f, 4.0f), 5.0f);
    EXPECT_TRUE(std::isnan(::hypotf(nan, 1.0f)));
}

}  // namespace
