#include "Dither.h"

#include <algorithm>
#include <cmath>

namespace render
{
TpdfDither::TpdfDither (int bitsToUse, std::uint32_t seed) noexcept
    : bits (bitsToUse)
    , scale (std::ldexp (1.0, bitsToUse - 1))
    , lowest (-(std::int32_t) (std::int64_t (1) << (bitsToUse - 1)))
    , highest ((std::int32_t) ((std::int64_t (1) << (bitsToUse - 1)) - 1))
    , state (0x9e3779b97f4a7c15ull ^ seed)
{
}

// splitmix64: fast, well mixed, and reproducible everywhere.
double TpdfDither::nextUniform() noexcept
{
    auto z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double) (z >> 11) * 0x1.0p-53;
}

std::int32_t TpdfDither::quantise (float sample) noexcept
{
    const auto triangular = nextUniform() - nextUniform();
    const auto code = std::floor ((double) sample * scale + triangular + 0.5);
    if (std::isnan (code))
        return 0;
    return (std::int32_t) std::clamp (code, (double) lowest, (double) highest);
}
} // namespace render
