#pragma once

#include <juce_dsp/juce_dsp.h>

// Delays up to two channels by a whole number of samples. The dry signal passes through one so
// that it meets the processed signal in time at any mix setting.
class LatencyDelay
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec, int delaySamples);
    void reset() noexcept;
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    int getDelay() const noexcept { return delaySamples; }

private:
    void processPart (juce::dsp::AudioBlock<float> block) noexcept;

    juce::AudioBuffer<float> line;
    int delaySamples = 0;
    int writePos = 0;
};
