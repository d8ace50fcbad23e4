#pragma once

#include "StereoBiquad.h"

#include <juce_dsp/juce_dsp.h>

// Steady-hiss reduction: the band above 6500 Hz is split off and expanded downwards when its
// envelope falls towards the noise, then a small 10 kHz shelf trims the very top.
class DeHiss
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // Block start: a is the amount (0..1) reached at the end of the block; the trim shelf is
    // rebuilt only when a has moved by more than 0.002.
    void setAmount (float a) noexcept;

    // The expander of one block. In manual use its threshold follows the amount (-66 dBFS at 0,
    // -54 dBFS at 1); with the analysis result applied it sits at twice the measured hiss floor,
    // and without a measured floor (0.999 or above) the expander stays open.
    struct Expander
    {
        bool active = false;
        float threshold = 1.0f;
        float floorGain = 1.0f; // at most 9 dB of reduction

        float gainFor (float envelope) const noexcept
        {
            return active && envelope < threshold ? juce::jmax (envelope / threshold, floorGain) : 1.0f;
        }
    };

    static Expander expanderFor (float amount, bool autoApplied, float measuredHissFloor) noexcept;

    void process (juce::dsp::AudioBlock<float> block, float amount, bool autoApplied, float measuredHissFloor) noexcept;

    float getLastAmount() const noexcept { return lastDehiss; }

private:
    double sampleRate = 44100.0;
    bool splitRealisable = true;
    juce::dsp::LinkwitzRileyFilter<float> splitLow, splitHigh;
    float dehissEnv[2] {};
    StereoBiquad dehissShelf;
    float lastDehiss = -1.0f;
    float attack = 0.0f, release = 0.0f;
};
