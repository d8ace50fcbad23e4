#pragma once

#include "Biquad.h"

#include <juce_dsp/juce_dsp.h>

// Makes the lows mono: the side signal passes a fourth-order Butterworth high-pass at 120 Hz (two
// second-order sections), so below it left and right become equal.
class MonoBass
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // Stereo blocks only; the filters keep their state while the step is not running.
    void process (juce::dsp::AudioBlock<float> block) noexcept;

private:
    Biquad sideHighPassA, sideHighPassB;
};
