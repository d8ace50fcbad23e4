#include "StereoBiquad.h"

void StereoBiquad::setCoefficients (const BiquadCoefficients& c) noexcept
{
    b0 = splatPair (c.b0);
    b1 = splatPair (c.b1);
    b2 = splatPair (c.b2);
    a1 = splatPair (c.a1);
    a2 = splatPair (c.a2);

    const double d1 = c.b1 - c.a1 * c.b0, d2 = c.b2 - c.a2 * c.b0;
    twoStep.d1 = splatPair (d1);
    twoStep.d2 = splatPair (d2);
    twoStep.y1FromX0 = splatPair (d1);
    twoStep.s1FromX0 = splatPair (d2 - c.a1 * d1);
    twoStep.s2FromX0 = splatPair (-c.a2 * d1);
    twoStep.s1FromS1 = splatPair (c.a1 * c.a1 - c.a2);
    twoStep.s2FromS1 = splatPair (c.a1 * c.a2);
}

void StereoBiquad::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float r = right != nullptr ? right[i] : left[i];
        processInPlace (left[i], r);
        if (right != nullptr)
            right[i] = r;
    }
}
