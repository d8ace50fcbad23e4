#include "Dither.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct DitherCase
{
    int bits;
    double offsetInSteps; // a constant input, in steps of the output grid
};

std::ostream& operator<< (std::ostream& os, const DitherCase& c)
{
    return os << c.bits << " bits, " << c.offsetInSteps << " steps";
}

class TpdfDitherStatistics : public ::testing::TestWithParam<DitherCase>
{
};

// Plain rounding turns a constant below half a step into silence and its error follows the
// signal. TPDF dither keeps the average exact and the error's power constant at a quarter of a
// step squared, whatever the input.
TEST_P (TpdfDitherStatistics, KeepsTheAverageAndAnErrorPowerIndependentOfTheSignal)
{
    const auto [bits, offset] = GetParam();
    const auto scale = std::ldexp (1.0, bits - 1);
    const auto sample = (float) ((std::round (0.1 * scale) + offset) / scale);
    const auto exact = (double) sample * scale;

    render::TpdfDither dither (bits, 7);
    constexpr int count = 200000;
    double sum = 0.0, sumSquares = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto error = dither.quantise (sample) - exact;
        ASSERT_LT (std::abs (error), 1.5);
        sum += error;
        sumSquares += error * error;
    }
    EXPECT_NEAR (sum / count, 0.0, 0.01);
    EXPECT_NEAR (sumSquares / count, 0.25, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Dither, TpdfDitherStatistics,
                          ::testing::Values (DitherCase { 16, 0.0 }, DitherCase { 16, 0.3 }, DitherCase { 16, 0.5 },
                                             DitherCase { 24, 0.25 }, DitherCase { 8, 0.75 }));

TEST (Dither, ClipsAtFullScaleAndSilencesNaN)
{
    render::TpdfDither dither (16, 1);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (dither.quantise (1.0f), 32767);
        EXPECT_EQ (dither.quantise (4.0f), 32767);
        EXPECT_LE (dither.quantise (-1.0f), -32767);
        EXPECT_EQ (dither.quantise (-4.0f), -32768);
        EXPECT_EQ (dither.quantise (std::numeric_limits<float>::quiet_NaN()), 0);
    }
}

TEST (Dither, CodesTravelLeftJustifiedAndReadBackExactly)
{
    for (const int bits : { 8, 16, 24 })
    {
        render::TpdfDither dither (bits, 3);
        const auto top = (1 << (bits - 1)) - 1;
        for (const int code : { -top - 1, -1, 0, 1, 12345 % top, top })
        {
            EXPECT_EQ (dither.leftJustified (code) >> (32 - bits), code) << bits;
            EXPECT_EQ (std::ldexp ((double) dither.toFloat (code), bits - 1), (double) code) << bits;
        }
    }
}

TEST (Dither, SameSeedSameNoise)
{
    render::TpdfDither a (16, 42), b (16, 42), c (16, 43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto x = 0.001f * (float) (i % 17);
        const auto codeA = a.quantise (x);
        EXPECT_EQ (codeA, b.quantise (x));
        differences += codeA != c.quantise (x) ? 1 : 0;
    }
    EXPECT_GT (differences, 100);
}
} // namespace
