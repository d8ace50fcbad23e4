#pragma once

#include "BiquadDesign.h"

// A single-channel second-order IIR filter with the arithmetic of juce::dsp::IIR::Filter
// (transposed direct form II), inlined for per-sample use inside other stages.
class Biquad
{
public:
    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept { c = newCoefficients; }
    void reset() noexcept { state1 = state2 = 0.0f; }

    inline float processSample (float input) noexcept
    {
        const float output = input * c.b0 + state1;
        state1 = input * c.b1 - output * c.a1 + state2;
        state2 = input * c.b2 - output * c.a2;
        return output;
    }

private:
    BiquadCoefficients c;
    float state1 = 0.0f, state2 = 0.0f;
};
