#pragma once

#include "BiquadDesign.h"
#include "StereoLanes.h"

// A second-order IIR filter for two channels sharing one coefficient set: transposed direct
// form II (the framework's structure) with both channels in one double-precision register.
class StereoBiquad
{
public:
    StereoBiquad() { setIdentity(); }

    void setCoefficients (const BiquadCoefficients& coefficients) noexcept;
    void setIdentity() noexcept { setCoefficients ({}); }
    void reset() noexcept { state1 = state2 = StereoPair {}; }

    inline StereoPair processFrame (StereoPair input) noexcept
    {
        // The feedback term is added last, keeping the recursion to one multiply, one subtract
        // and one add per sample.
        const StereoPair output = input * b0 + state1;
        state1 = (input * b1 + state2) - output * a1;
        state2 = input * b2 - output * a2;
        return output;
    }

    inline void processInPlace (float& left, float& right) noexcept
    {
        const StereoPair out = processFrame (StereoPair { left, right });
        left = (float) out[0];
        right = (float) out[1];
    }

    // Filters one or two channel arrays in place; `right` may be null for mono.
    void process (float* left, float* right, int numSamples) noexcept;

private:
    StereoPair b0, b1, b2, a1, a2;
    StereoPair state1 {}, state2 {};
};
