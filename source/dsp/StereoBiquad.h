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

    // Two consecutive frames at once, the second computed from the state the first started from
    // (the recursion unrolled by one step): the state feeds back once per two frames, so a filter
    // whose recursion is the bottleneck runs nearly twice as fast. Same results as two calls of
    // processFrame up to double-precision rounding.
    inline void processTwoFrames (StereoPair x0, StereoPair x1, StereoPair& y0, StereoPair& y1) noexcept
    {
        y0 = x0 * b0 + state1;
        y1 = (x1 * b0 + x0 * twoStep.y1FromX0) + (state2 - state1 * a1);
        const StereoPair next1 = (x1 * twoStep.d1 + x0 * twoStep.s1FromX0) + (state1 * twoStep.s1FromS1 - state2 * a1);
        const StereoPair next2 = (x1 * twoStep.d2 + x0 * twoStep.s2FromX0) + (state1 * twoStep.s2FromS1 - state2 * a2);
        state1 = next1;
        state2 = next2;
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
    // The state-space form of two steps: s' = A s + d x with A = [[-a1, 1], [-a2, 0]] and
    // d = (b1 - a1 b0, b2 - a2 b0); y = s1 + b0 x.
    struct TwoStep
    {
        StereoPair d1, d2, y1FromX0, s1FromX0, s2FromX0, s1FromS1, s2FromS1;
    };

    StereoPair b0, b1, b2, a1, a2;
    TwoStep twoStep;
    StereoPair state1 {}, state2 {};
};
