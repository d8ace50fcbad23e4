#pragma once

#include "BiquadDesign.h"
#include "StereoLanes.h"

// A second-order IIR filter for two channels sharing one coefficient set, with the arithmetic of
// juce::dsp::IIR::Filter (transposed direct form II) and both channels in one register. Tiny
// states are flushed by the processor's flush-to-zero mode on every sample rather than snapped at
// block ends, so the output never depends on how the host cuts its blocks.
class StereoBiquad
{
public:
    StereoBiquad() { setIdentity(); }

    void setCoefficients (const BiquadCoefficients& coefficients) noexcept;
    void setIdentity() noexcept;
    void reset() noexcept { state1 = state2 = StereoLanes {}; }

    inline StereoLanes processFrame (StereoLanes input) noexcept
    {
        const StereoLanes output = input * b0 + state1;
        state1 = input * b1 - output * a1 + state2;
        state2 = input * b2 - output * a2;
        return output;
    }

    // Filters one or two channel arrays in place; `right` may be null for mono.
    void process (float* left, float* right, int numSamples) noexcept;

private:
    StereoLanes b0, b1, b2, a1, a2;
    StereoLanes state1 {}, state2 {};
};
