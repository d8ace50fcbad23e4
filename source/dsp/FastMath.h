#pragma once

#include "StereoLanes.h"

#include <cstdint>
#include <cstring>

// Branch-free exp, log and tanh for the hot loops, written once for a float and for four floats
// in a register (StereoLanes), so the vector path computes exactly what the scalar one does.
// Accuracy is checked against the standard library in the tests.
namespace FastMath
{
namespace detail
{
using IntLanes = std::int32_t __attribute__ ((vector_size (16)));

inline float select (bool condition, float a, float b) noexcept
{
    return condition ? a : b;
}

template <typename Mask>
inline StereoLanes select (Mask condition, StereoLanes a, StereoLanes b) noexcept
{
    return condition ? a : b;
}

template <typename T>
inline T broadcast (float value) noexcept
{
    return T {} + value;
}

inline std::int32_t toBits (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline IntLanes toBits (StereoLanes x) noexcept
{
    IntLanes bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float fromBits (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline StereoLanes fromBits (IntLanes bits) noexcept
{
    StereoLanes x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline std::int32_t toInt (float x) noexcept
{
    return static_cast<std::int32_t> (x);
}
inline IntLanes toInt (StereoLanes x) noexcept
{
    return __builtin_convertvector(x, IntLanes);
}
inline float toFloat (std::int32_t x) noexcept
{
    return static_cast<float> (x);
}
inline StereoLanes toFloat (IntLanes x) noexcept
{
    return __builtin_convertvector(x, StereoLanes);
}

template <typename T>
inline T abs (T x) noexcept
{
    return fromBits (toBits (x) & 0x7fffffff);
}

// e^x for x in [-87, 88] with no range check: x = n ln2 + r, |r| <= ln2 / 2, then a Taylor
// series of e^r to the sixth power (remainder below 1.2e-7 relative) scaled by 2^n.
template <typename T>
inline T expInRange (T x) noexcept
{
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693145751953125f;
    constexpr float ln2Low = 1.42860682030941723212e-6f;
    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer

    const T n = (x * log2e + roundingShift) - roundingShift;
    const T r = (x - n * ln2High) - n * ln2Low;

    T p = broadcast<T> (1.0f / 720.0f);
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;

    return p * fromBits ((toInt (n) + 127) << 23);
}
} // namespace detail

// e^x, relative error below 3e-7 for x in [-87, 88]; saturates outside that range.
template <typename T>
inline T exp (T x) noexcept
{
    using namespace detail;
    x = select (x < -87.0f, broadcast<T> (-87.0f), x);
    x = select (x > 88.0f, broadcast<T> (88.0f), x);
    return expInRange (x);
}

// Natural logarithm of a positive normal x, absolute error below 3e-7. x = m 2^k with m in
// [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its series.
template <typename T>
inline T log (T x) noexcept
{
    using namespace detail;
    // Shifting by the bits of sqrt(1/2) puts the mantissa split at sqrt(1/2) instead of 1.
    constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;
    const auto bits = toBits (x) - sqrtHalfBits;
    const auto exponent = bits >> 23;
    const T m = fromBits ((bits & 0x007fffff) + sqrtHalfBits);

    const T s = (m - 1.0f) / (m + 1.0f);
    const T s2 = s * s;
    const T series = s * (2.0f + s2 * (2.0f / 3.0f + s2 * (2.0f / 5.0f + s2 * (2.0f / 7.0f + s2 * (2.0f / 9.0f)))));

    constexpr float ln2 = 0.693147180559945309f;
    return toFloat (exponent) * ln2 + series;
}

// tanh within 3e-7 of std::tanh everywhere (absolute), from tanh|x| = (1 - e) / (1 + e) with
// e = exp(-2|x|) <= 1, which never overflows. Near zero the error stays absolute, not relative:
// below 1e-7 of full scale, far under the resolution of 24-bit audio.
template <typename T>
inline T tanh (T x) noexcept
{
    using namespace detail;
    const T ax = abs (x);
    const T e = expInRange<T> (-2.0f * select (ax < 20.0f, ax, broadcast<T> (20.0f)));
    const T magnitude = (1.0f - e) / (1.0f + e);
    return fromBits (toBits (magnitude) | (toBits (x) & static_cast<std::int32_t> (0x80000000u)));
}
} // namespace FastMath
