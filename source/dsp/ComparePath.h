#pragma once

#include "KWeightedHops.h"
#include "LatencyDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// COMPARE: the plug-in's own input, delayed by the plug-in's latency so that it plays in time with
// the output, brought to the output's short-term loudness (BS.1770, the last 3 s) and, while
// engaged, heard in place of the output. The matching gain follows the two loudnesses smoothly,
// stays within +-24 dB and holds while either side is silent (under -70 LUFS). Switching crossfades
// over 20 ms, with weights that always add up to one (the two sides are the same music, in time).
//
// The input is kept and measured all the time, so the match is ready when COMPARE is pressed.
// Audio thread only, apart from prepare, which allocates.
class ComparePath
{
public:
    static constexpr double crossfadeSeconds = 0.02;
    static constexpr float maximumGainDb = 24.0f;
    static constexpr double gainSmoothingSeconds = 0.5;
    static constexpr float silentBelowLufs = -70.0f;

    void prepare (const juce::dsp::ProcessSpec& processSpec, int latencySamples);
    void reset() noexcept;

    // The plug-in's input, as it arrived: up to the prepared block size, one or two channels.
    void captureInput (juce::dsp::AudioBlock<const float> input) noexcept;

    // Replaces the processed block by the matched input as far as the crossfade has gone.
    // `outputShortTermLufs` is the processed output's short-term loudness (the output meter's).
    void process (juce::dsp::AudioBlock<float> output, float outputShortTermLufs, bool engaged) noexcept;

    // True from the start of the crossfade to the input until the start of the one back.
    bool isInputHeard() const noexcept { return heading; }
    float getGainDb() const noexcept { return gainDb; }
    float getInputShortTermLufs() const noexcept { return inputShortTermLufs; }

private:
    void measure (juce::dsp::AudioBlock<const float> block) noexcept;
    void followLoudness (float outputShortTermLufs, int numSamples) noexcept;

    LatencyDelay delay;
    juce::AudioBuffer<float> input;
    int inputChannels = 0, inputSamples = 0;

    KWeightedHops hops;
    std::array<double, 30> hopEnergies {};
    int ringPosition = 0;
    float inputShortTermLufs = -std::numeric_limits<float>::infinity();

    double sampleRate = 44100.0;
    float gainDb = 0.0f;
    bool matched = false;      // a match has been measured since prepare
    float fadePosition = 0.0f; // 0: the output plays, 1: the input
    float fadeStep = 1.0f;
    bool heading = false; // towards the input
};
