#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The glue compressor's working state.
struct GlueState
{
    float thresholdDb = -10.0f;
    float ratio = 1.5f;
    float detectorCoeff = 0.999f;
    float attackCoeff = 0.99f;
    float releaseCoeff = 0.999f;
    float envelope = 0.0f;
    float gain = 1.0f;
};

// A stereo-linked RMS compressor with a 4 dB soft knee: 30 ms mean-square detector, 15 ms attack
// and 160 ms release on the gain. Both channels receive the same gain. The per-sample logarithm
// and power of ten, which do not feed back, run four samples at a time between the two
// recursive passes (detector, then gain smoothing).
class GlueCompressor
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    void setThreshold (float thresholdDb, float ratio) noexcept;

    // Returns the smallest gain reached in the block (1 for an empty block).
    float process (juce::dsp::AudioBlock<float> block) noexcept;

    // Static curve: gain change in dB for a level `overDb` above threshold.
    static float gainChangeDb (float overDb, float ratio) noexcept;

    const GlueState& state() const noexcept { return glue; }

private:
    GlueState glue;
    std::vector<float> scratch; // per-sample envelope, then target gain
};
