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

// Series for |r| <= pi/4: sin to r^17, cos to r^18 (the first left-out term is below 1e-17).
double sinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;  // 1/15!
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
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;  // 1/16!
    p = p * r2 + 1.0 / 87178291200.0;
    p = p * r2 - 1.0 / 479001600.0;
    p = p * r2 + 1.0 / 3628800.0;
    p = p * r2 - 1.0 / 40320.0;
    p = p * r2 + 1.0 / 720.0;
    p = p * r2 - 1.0 / 24.0;
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

// x = n * pi/2 + r with |r| <= pi/4 (a little more for huge x), n taken modulo 4.
double reduce(double x, int& quadrant) {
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
    const int64_t q = int64_t(n);
    quadrant = int(q & 3);
    return r;
}

void sinCosOf(double x, double& s, double& c) {
    int q = 0;
    const double r = reduce(x, q);
    const double sr = sinSeries(r), cr = cosSeries(r);
    switch (q) {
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
// through every step, and the continuous pass turns each sweep to the same times several times
// over. The answers of the last angles asked are kept, one slot per angle's bits (a float is its
// own key, so a kept answer is exactly the one worked out again). A slot holds its angle's bits
// flipped by a quiet NaN's, so the zeroed slots stand for that NaN, which never comes here (the
// callers answer what is not finite first). One memo per thread: any thread of the process may
// call these.
struct SinCosMemo {
    static constexpr int kBits = 8;
    struct Entry {
        uint32_t key;
        double s, c;
    };
    Entry entries[1 << kBits];
};
thread_local SinCosMemo memo;

void sinCos(float x, double& s, double& c) {
    constexpr uint32_t kEmpty = 0x7fc00000u;  // a quiet NaN
    uint32_t key;
    std::memcpy(&key, &x, sizeof key);
    key ^= kEmpty;
    SinCosMemo::Entry& e = memo.entries[(key * 2654435761u) >> (32 - SinCosMemo::kBits)];
    if (e.key != key) {
        sinCosOf(x, e.s, e.c);
        e.key = key;
    }
    s = e.s;
    c = e.c;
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
    if (!finite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of zero
    double s, c;
    sinCos(x, s, c);
    return float(s);
}

float cosf(float x) {
    if (!finite(x)) return x - x;
    double s, c;
    sinCos(x, s, c);
    return float(c);
}

void sincosf(float x, float* s, float* c) {
    if (!finite(x)) {
        *s = *c = x - x;
        return;
    }
    if (x == 0) {
        *s = x;
        *c = 1;
        return;
    }
    double sd, cd;
    sinCos(x, sd, cd);
    *s = float(sd);
    *c = float(cd);
}

float tanf(float x) {
    if (!finite(x)) return x - x;
    if (x == 0) return x;
    double s, c;
    sinCos(x, s, c);
    return float(s / c);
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
