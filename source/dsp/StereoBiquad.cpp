#include "StereoBiquad.h"

void StereoBiquad::setCoefficients (const BiquadCoefficients& c) noexcept
{
    b0 = splat (c.b0);
    b1 = splat (c.b1);
    b2 = splat (c.b2);
    a1 = splat (c.a1);
    a2 = splat (c.a2);
}

void StereoBiquad::setIdentity() noexcept
{
    b0 = splat (1.0f);
    b1 = b2 = a1 = a2 = splat (0.0f);
}

void StereoBiquad::process (float* left, float* right, int numSamples) noexcept
{
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = processFrame (loadFrame (left[i], left[i]))[0];
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto out = processFrame (loadFrame (left[i], right[i]));
            left[i] = out[0];
            right[i] = out[1];
        }
    }
}
