#pragma once

#include "PolyphaseOversampler.h"
#include "StereoBiquad.h"

#include <juce_dsp/juce_dsp.h>

// The colouring stage: two warmth shelves tilt the tone, then a biased tanh curve runs at four
// times the sample rate, an 8 Hz high-pass removes the offset the bias leaves, and the signal
// returns to the host rate. It always runs.
class TubeStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // Block start. warmth and bias are 0..1, drive 0..10, each the value its ramp reaches at the
    // end of the block. The shelves are rebuilt only when warmth has moved by more than 0.002.
    void setParameters (float warmthAmount, float drive, float biasAmount) noexcept;

    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // The same stage computed block-wise through the oversampler's generic path, which any design
    // takes; `process` runs fused kernels for the standard design and must give the same samples.
    void processGeneric (juce::dsp::AudioBlock<float> block) noexcept;

    // In host-rate samples, fractional; the processor reports its integer part.
    float getLatencyInSamples() const noexcept { return oversampler.getLatencyInSamples(); }

    // The curve for one oversampled sample, with the current block's constants.
    static float curve (float x, float preGain, float bias, float t0, float makeup) noexcept;

    float getLastWarmth() const noexcept { return lastWarmth; }
    float getPreGain() const noexcept { return tubePreGain; }
    float getBias() const noexcept { return tubeBias; }
    float getMakeup() const noexcept { return tubeMakeup; }
    int getShelfRebuildCount() const noexcept { return shelfRebuilds; }

private:
    void rebuildShelves (float warmthAmount) noexcept;
    void warmAndUpsample (const float* left, const float* right, int numSamples) noexcept;
    void saturate (int numSamples) noexcept;
    void blockAndDownsample (float* left, float* right, int numSamples) noexcept;
    void processWithAnyDesign (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;
    StereoBiquad warmthLowShelf, warmthHighShelf;
    PolyphaseOversampler oversampler;
    StereoBiquad dcBlocker;
    std::vector<float> hostFrames;

    float lastWarmth = -1.0f;
    float tubePreGain = 1.0f, tubeBias = 0.0f, tubeMakeup = 1.0f, restingOutput = 0.0f;
    int shelfRebuilds = 0;
};
