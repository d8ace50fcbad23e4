#include "StereoBiquad.h"

void StereoBiquad::setCoefficients (const BiquadCoefficients& c) noexcept
{
    b0 = splatPair (c.b0);
    b1 = splatPair (c.b1);
    b2 = splatPair (c.b2);
    a1 = splatPair (c.a1);
    a2 = splatPair (c.a2);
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
