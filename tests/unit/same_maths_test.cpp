// The simulation's float maths (platform/core/same_maths.cpp) stands in for the C library's:
// within an ulp of the true value (glibc's double functions, correctly rounded, as the
// reference), with the C library's answers at the edges.
#include <gtest/gtest.h>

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
