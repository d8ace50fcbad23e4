#pragma once

#include "BiquadDesign.h"

// A single-channel second-order IIR filter in transposed direct form II (the framework's
// structure), with double-precision state, inlined for per-sample use inside other stages.
class Biquad
{
public:
    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept { c = newCoefficients; }
    void reset() noexcept { state1 = state2 = 0.0; }

    inline float processSample (float in) noexcept
    {
        const double input = in;
        const double output = input * c.b0 + state1;
        state1 = (input * c.b1 + state2) - output * c.a1;
        state2 = input * c.b2 - output * c.a2;
        return (float) output;
    }

private:
    BiquadCoefficients c;
    double state1 = 0.0, state2 = 0.0;
};
