// The float maths the simulation calls (Box2D's rotations included), our own, so that the desktop
// and the browser page compute the same bits. The C libraries differ: glibc's and the page's
// (musl's) sinf, cosf, tanf, atan2f and hypotf round differently now and then, and a game that
// goes one bit apart ends somewhere else. These definitions take the place of the C library's
// in every executable that links the engine (the linker takes ours first; on the desktop Box2D's
// shared library is given them too). Each works in double precision with the four basic
// operations and sqrt only, which round the same everywhere, and rounds once to float at the
// end: within an ulp of the true value, and the same ulp on every machine.
//
// No <cmath> here: its declarations of these functions carry attributes of their own.
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPiOver2Hi = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
constexpr double kPiOver2Lo = 6.07710050650619224932e-11;  // pi/2 - kPiOver2Hi
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiOver2 = 1.57079632679489655800e+00;
constexpr double kPiOver4 = 7.85398163397448278999e-01;

double sqrtOf(double x) {
    return __builtin_sqrt(x);  // rounds correctly on every machine
}

bool negative(float x) {  // the sign bit, set for -0 too
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits >> 31) != 0;
}

bool finite(double x) {
    return x - x == 0;  // false for infinities and NaN
}

double absolute(double x) {
    return x < 0 ? -x : x;
}

// x rounded to the nearest whole number, ties to even (|x| < 2^51).
double nearest(double x) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
}

// Series for |r| <= pi/4: sin to r^17, cos to r^18 (the first left-out term is below 1e-17),
// both by Horner's rule:
//   sin r = r + r r2 (1/17! r2^7 - 1/15! r2^6 + ... - 1/3!)
//   cos r = 1 - r2 (1/18! r2^8 - 1/16! r2^7 + ... + 1/2)
// Each step is p = p * r2 + k with k the next signed coefficient (adding -k is subtracting k,
// bit for bit). Sine has one coefficient fewer: it starts from p = 0, whose first step gives
// exactly 1/17!, so both run the same eight steps and go side by side in the two lanes of one
// register where the machine has them, each lane with the same operations in the same order as
// alone. No step may fuse a multiply and an add (this file is built with -ffp-contract=off).
struct alignas(16) Step {
    double sin, cos;  // the low lane is the sine's
};
constexpr Step kSteps[8] = {
    {1.0 / 355687428096000.0, -(1.0 / 20922789888000.0)},  // 1/17!, 1/16!
    {-(1.0 / 1307674368000.0), 1.0 / 87178291200.0},       // 1/15!, 1/14!
    {1.0 / 6227020800.0, -(1.0 / 479001600.0)},            // 1/13!, 1/12!
    {-(1.0 / 39916800.0), 1.0 / 3628800.0},                // 1/11!, 1/10!
    {1.0 / 362880.0, -(1.0 / 40320.0)},                    // 1/9!, 1/8!
    {-(1.0 / 5040.0), 1.0 / 720.0},                        // 1/7!, 1/6!
    {1.0 / 120.0, -(1.0 / 24.0)},                          // 1/5!, 1/4!
    {-(1.0 / 6.0), 0.5},                                   // 1/3!, 1/2!
};
constexpr double kCosFirst = 1.0 / 6402373705728000.0;  // 1/18!

// sin r and cos r for |r| <= pi/4 (or a little more far out).
void sinCosSeries(double r, double& sinR, double& cosR) {
    const double r2 = r * r;
#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
    const __m128d r2s = _mm_set1_pd(r2);
    __m128d p = _mm_set_pd(kCosFirst, 0.0);
#pragma GCC unroll 8
    for (const Step& k : kSteps) p = _mm_add_pd(_mm_mul_pd(p, r2s), _mm_load_pd(&k.sin));
    // (r r2) p for the sine and r2 p for the cosine; then r + the one and 1 - the other.
    const __m128d t = _mm_mul_pd(_mm_set_pd(r2, r * r2), p);
    const __m128d both = _mm_add_pd(_mm_set_pd(1.0, r), _mm_xor_pd(t, _mm_set_pd(-0.0, 0.0)));
    sinR = _mm_cvtsd_f64(both);
    cosR = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
#else
    double ps = 0.0, pc = kCosFirst;
    for (const Step& k : kSteps) {
        ps = ps * r2 + k.sin;
        pc = pc * r2 + k.cos;
    }
    sinR = r + r * r2 * ps;
    cosR = 1.0 - r2 * pc;
#endif
}

struct Reduced {
    double r;
    int quadrant;
};

// x = n * pi/2 + r with |r| <= pi/4 (a little more for huge x), n taken modulo 4.
Reduced reduce(double x) {
    // Below 0.78, x * 2/pi rounds to n = +0 and the steps below give r = x exactly: most of the
    // angles worked out are there, and skip the steps' wait.
    if (absolute(x) < 0.78) return {x, 0};
    double n = nearest(x * kTwoOverPi);
    double r;
    if (absolute(n) < 1048576.0) {  // n * kPiOver2Hi is exact
        r = (x - n * kPiOver2Hi) - n * kPiOver2Lo;
    } else {
        // Far out the game never goes: a plainer reduction, the same on every machine.
        const double turns = nearest(x / (4 * kPiOver2));
        r = x - turns * (4 * kPiOver2);
        n = nearest(r * kTwoOverPi);
        r = r - n * kPiOver2;
    }
    return {r, int(int64_t(n) & 3)};
}

// sin x and cos x rounded to float, with the C library's answers for zero, infinities and NaN.
// (Rounding is symmetric, so a value turned to float and then negated is the value negated and
// then turned to float.)
void sinCosOf(float x, float& s, float& c) {
    if (!finite(x)) {
        s = c = x - x;
        return;
    }
    if (x == 0) {  // keeps the sign of zero
        s = x;
        c = 1;
        return;
    }
    const Reduced red = reduce(x);
    double sd, cd;
    sinCosSeries(red.r, sd, cd);
    const float sr = float(sd), cr = float(cd);
    switch (red.quadrant) {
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

// Box2D asks for the same angles again and again: a body that does not turn keeps its angle
// through every step (more than half the angles asked are 0), and the continuous pass turns each
// sweep to the same times several times over. The answers of the last angles asked are kept,
// two to a set, picked by the angle's bits (a float is its own key, so a kept answer is exactly
// the one worked out again); a new angle takes the newer place of its set and the older answer
// goes. A place holds its cosine's bits exclusive-or the bits of 1.0f, so that a zeroed place is
// the answer for +0 (sine +0, cosine 1): a fresh memo needs no filling, and any angle, a NaN too,
// can be kept. One memo per thread: any thread of the process may call these.
struct SinCosMemo {
    static constexpr int kSetBits = 8;
    static constexpr uint32_t kOneBits = 0x3f800000u;  // 1.0f
    struct Place {
        uint32_t key, s, c, unused;
    };
    struct Set {
        Place newer, older;
    };
    Set sets[1 << kSetBits];
};
thread_local SinCosMemo memo;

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

SinCosMemo::Set& setOf(uint32_t key) {
    return memo.sets[(key * 2654435761u) >> (32 - SinCosMemo::kSetBits)];
}

[[gnu::noinline]] const SinCosMemo::Place& workOut(SinCosMemo::Set& set, float x) {
    float s, c;
    sinCosOf(x, s, c);
    set.older = set.newer;
    set.newer = {bitsOf(x), bitsOf(s), bitsOf(c) ^ SinCosMemo::kOneBits, 0};
    return set.newer;
}

const SinCosMemo::Place& answerOf(float x) {
    const uint32_t key = bitsOf(x);
    SinCosMemo::Set& set = setOf(key);
    if (set.newer.key == key) return set.newer;
    if (set.older.key == key) return set.older;
    return workOut(set, x);
}

void put(const SinCosMemo::Place& a, float* s, float* c) {
    std::memcpy(s, &a.s, sizeof *s);
    const uint32_t cosBits = a.c ^ SinCosMemo::kOneBits;
    std::memcpy(c, &cosBits, sizeof *c);
}

// The miss of sincosf, apart so that the way through a kept answer saves no registers.
[[gnu::noinline]] void workOutInto(SinCosMemo::Set& set, float x, float* s, float* c) {
    put(workOut(set, x), s, c);
}

// atan(z) for 0 <= z <= 1: halved twice with atan(z) = 2 atan(z / (1 + sqrt(1 + z^2))), so
// the series runs on z <= tan(pi/16) < 0.2, to z^25.
double atanSmall(double z) {
    for (int i = 0; i < 2; ++i) z = z / (1.0 + sqrtOf(1.0 + z * z));
    const double z2 = z * z;
    double sum = 0;  // sum of (-1)^j z^2j / (2j + 1) for j = 1..12
    for (int j = 12; j >= 1; --j) sum = (sum + (j % 2 ? -1.0 : 1.0) / (2 * j + 1)) * z2;
    return 4.0 * (z * (1.0 + sum));
}

}  // namespace

extern "C" {

float sinf(float x) {
    return floatOf(answerOf(x).s);
}

float cosf(float x) {
    return floatOf(answerOf(x).c ^ SinCosMemo::kOneBits);
}

void sincosf(float x, float* s, float* c) {
    const uint32_t key = bitsOf(x);
    if (key == 0) {  // +0 (a body that never turned), more than half of what Box2D asks
        *s = 0.0f;
        *c = 1.0f;
        return;
    }
    SinCosMemo::Set& set = setOf(key);
    if (set.newer.key == key) return put(set.newer, s, c);
    if (set.older.key == key) return put(set.older, s, c);
    workOutInto(set, x, s, c);
}

float tanf(float x) {
    if (!finite(x)) return x - x;
    if (x == 0) return x;
    const Reduced red = reduce(x);
    double s, c;
    sinCosSeries(red.r, s, c);
    return float(red.quadrant & 1 ? -c / s : s / c);
}

float hypotf(float x, float y) {
    const double a = absolute(x), b = absolute(y);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!finite(a) || !finite(b)) {  // an infinity wins over a NaN
        if (a == kInf || b == kInf) return std::numeric_limits<float>::infinity();
        return x + y;
    }
    return float(sqrtOf(a * a + b * b));  // float squares are exact in double
}

float atan2f(float yf, float xf) {
    const double y = yf, x = xf;
    if (y != y || x != x) return yf + xf;
    const double ay = absolute(y), ax = absolute(x);
    const bool yNeg = negative(yf), xNeg = negative(xf);
    double a;
    if (ay == 0 && ax == 0) {
        a = xNeg ? kPi : 0.0;
    } else if (!finite(ax) || !finite(ay)) {
        if (!finite(ax) && !finite(ay))
            a = xNeg ? 3 * kPiOver4 : kPiOver4;
        else if (!finite(ax))
            a = xNeg ? kPi : 0.0;
        else
            a = kPiOver2;
    } else if (ay <= ax) {
        a = atanSmall(ay / ax);
        if (xNeg) a = kPi - a;
    } else {
        a = kPiOver2 - atanSmall(ax / ay);
        if (xNeg) a = kPi - a;
    }
    return float(yNeg ? -a : a);
}
}
