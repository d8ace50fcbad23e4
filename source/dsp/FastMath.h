#pragma once

#include <cstdint>
#include <cstring>

// Branch-free float functions for the hot loops: the compiler vectorises loops that call them,
// which it cannot do with the library's versions. Accuracy is stated per function and checked
// against the standard library in the tests.
namespace FastMath
{
inline float bitsToFloat (std::int32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// e^x for any x, relative error below 3e-7 for x in [-87, 88]; saturates outside that range.
inline float exp (float x) noexcept
{
    x = x < -87.0f ? -87.0f : (x > 88.0f ? 88.0f : x);

    // x = n ln2 + r with |r| <= ln2 / 2, ln2 split in two so the reduction is exact to float.
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693145751953125f;
    constexpr float ln2Low = 1.42860682030941723212e-6f;
    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer

    const float n = (x * log2e + roundingShift) - roundingShift;
    const float r = (x - n * ln2High) - n * ln2Low;

    // Taylor series of e^r to the seventh power: the remainder is below 1e-8 on |r| <= 0.35.
    float p = 1.0f / 5040.0f;
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;

    return p * bitsToFloat ((static_cast<std::int32_t> (n) + 127) << 23);
}

// tanh within 2e-7 of std::tanh everywhere (absolute).
inline float tanh (float x) noexcept
{
    const float ax = x < 0.0f ? -x : x;

    // Near zero the series keeps full relative accuracy; its next term is below 2e-10 here.
    const float x2 = x * x;
    const float series = x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f))));

    const float e = FastMath::exp (-2.0f * (ax < 20.0f ? ax : 20.0f));
    const float magnitude = (1.0f - e) / (1.0f + e);
    const float fromExp = x < 0.0f ? -magnitude : magnitude;

    return ax < 0.125f ? series : fromExp;
}
} // namespace FastMath
