#pragma once

#include "GatingHistogram.h"
#include "KWeightedHops.h"
#include "TruePeakMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

// Loudness as a meter reads it live (BS.1770, EBU R 128): the short-term loudness of the last three
// seconds and the integrated loudness since the last reset (absolute gate at -70 LUFS, relative gate
// 10 LU below), both refreshed every 100 ms, and the highest true peak since its last reset. Memory stays constant
// however long it runs: the 100 ms energies of the last three seconds sit in a ring, and the 400 ms gating blocks (one
// every 100 ms) in a histogram of 0.1 LU bins that keeps each bin's summed energy, so the gated mean is exact and only
// the relative gate is placed to a bin. A mono signal counts twice, as the same signal in both channels would. Audio
// thread only, apart from prepare, which allocates.
class OutputLoudnessMeter
{
public:
    // What the loudness and the true peak read with nothing (or only silence) measured.
    static constexpr float noLoudness = -std::numeric_limits<float>::infinity();

    // Starts measuring afresh.
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    // Forgets everything heard.
    void reset() noexcept;

    // Starts the integration afresh; the short-term window keeps its history.
    void resetIntegrated() noexcept;

    // Lets go of the held true peak; the estimate's lag is skipped, so nothing from before counts.
    void resetTruePeak() noexcept;

    // Measures one or two channels; any block length.
    void process (juce::dsp::AudioBlock<const float> block) noexcept;

    float getShortTermLufs() const noexcept { return shortTermLufs; }
    float getIntegratedLufs() const noexcept { return integrated.loudness(); }
    float getTruePeakDb() const noexcept;

    // The 100 ms step both loudnesses move in, in samples.
    int getHopLength() const noexcept { return hopLength; }

    static constexpr int shortTermHops = 30;  // 3 s
    static constexpr int gatingBlockHops = 4; // 400 ms

private:
    void endHop (double hopEnergy) noexcept;

    KWeightedHops hops;
    int hopLength = 4800;

    std::array<double, shortTermHops> hopEnergies {};
    int ringPosition = 0;
    int hopsSinceIntegrationStart = 0;

    GatingHistogram integrated;

    float shortTermLufs = noLoudness;

    TruePeakMeter truePeak;
};
