#include "dsp/BiquadDesign.h"
#include "dsp/StereoBiquad.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct BiquadCase
{
    const char* name;
    BiquadCoefficients coefficients;
};

// Two frames per step is the one-frame recursion unrolled: both follow the difference equation
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], evaluated here directly, to
// double-precision rounding, over noise with an offset (the DC blocker's case) for half a second
// at the blocker's highest rate, alternating the two calls on one filter. Measured against full
// scale: the blocker at 768 kHz one frame at a time 3e-10, mixed with two at a time 1.0e-8 (its
// poles sit closest to 1 there), a sixth of a float step; every other case under 1e-11. A wrong
// unrolled coefficient errs by the signal's own size.
TEST (StereoBiquad, TwoFramesAtOnceFollowTheDifferenceEquation)
{
    const BiquadCase cases[] = {
        { "8 Hz blocker at 768 kHz", BiquadDesign::highPass (768000.0, 8.0, 0.7071) },
        { "8 Hz blocker at 32 kHz", BiquadDesign::highPass (32000.0, 8.0, 0.7071) },
        { "3 kHz peak at 48 kHz", BiquadDesign::peak (48000.0, 3000.0, 1.0, 2.0) },
        { "10 kHz high shelf at 44.1 kHz", BiquadDesign::highShelf (44100.0, 10000.0, 0.7, 0.5) },
    };
    constexpr int numFrames = 400000;
    const auto input = signals::noise (2, numFrames, 1.0f, 21);

    for (const auto& c : cases)
    {
        const auto& k = c.coefficients;
        StereoBiquad filter;
        filter.setCoefficients (k);
        double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
        double largestError = 0.0, largestOutput = 0.0;
        for (int i = 0; i + 1 < numFrames; i += 2)
        {
            const auto frame = [&] (int n) {
                return StereoPair { input.getSample (0, n) + 0.3, (double) input.getSample (1, n) };
            };
            StereoPair out[2];
            if ((i / 2) % 3 == 0)
            {
                out[0] = filter.processFrame (frame (i));
                out[1] = filter.processFrame (frame (i + 1));
            }
            else
            {
                filter.processTwoFrames (frame (i), frame (i + 1), out[0], out[1]);
            }

            for (int step = 0; step < 2; ++step)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double x = frame (i + step)[ch];
                    const double y = k.b0 * x + k.b1 * x1[ch] + k.b2 * x2[ch] - k.a1 * y1[ch] - k.a2 * y2[ch];
                    x2[ch] = x1[ch];
                    x1[ch] = x;
                    y2[ch] = y1[ch];
                    y1[ch] = y;
                    largestError = std::max (largestError, std::abs (out[step][ch] - y));
                    largestOutput = std::max (largestOutput, std::abs (y));
                }
        }
        EXPECT_LT (largestError, 2.0e-8 * largestOutput) << c.name;
    }
}
} // namespace
