#pragma once

#include "dsp/KWeightedHops.h"
#include "dsp/TruePeakMeter.h"
#include "engine/GatedLoudness.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <span>

namespace render
{
// Loudness and peaks of a whole file by EBU R 128 / ITU-R BS.1770, measured by what the processor
// measures with: K-weighted 100 ms hops (KWeightedHops), gated as BS.1770-4 gates them
// (GatedLoudness), and the TruePeakMeter the editor's output meter reads. libebur128 is the
// reference the tests hold these figures to. Values are dB; -inf where there is nothing to measure
// (silence, or less than one 400 ms block of audio), and for what was not asked to be measured.
struct LoudnessStats
{
    double integratedLufs = -HUGE_VAL;
    double loudnessRangeLu = 0.0;
    double truePeakDbtp = -HUGE_VAL;
    double samplePeakDbfs = -HUGE_VAL;
    // Every 400 ms gating block, 100 ms apart, when the meter was asked to keep them: an album's
    // loudness gates the blocks of all its tracks together.
    std::vector<GatingBlock> gatingBlocks;
    // With Measures::everything, also the short-term (3 s) loudness every second from 3 s on, as
    // EBU Tech 3342 takes it for the loudness range: an album's range is its tracks' together.
    std::vector<float> shortTermLufs;
};

// What a meter measures: the integrated loudness alone costs a fraction of everything.
enum class Measures
{
    integratedLoudness,
    loudnessAndPeaks, // integrated loudness, true and sample peak: what a landing pass needs
    everything        // integrated loudness, loudness range, short-term loudness, true and sample peak
};

// A mono file counts twice, as it sounds from a pair of speakers; the processor's own loudness
// analysis counts it the same way, so the report and the analysis aim at the same figure.
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate, Measures measures = Measures::everything,
                   bool keepGatingBlocks = false);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames);
    LoudnessStats measure() const;

    // Loudness of the last `milliseconds` of audio added (up to 3000 ms, in whole 100 ms hops): a
    // short-term reading.
    double recentLufs (unsigned long milliseconds) const;

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

private:
    static constexpr int shortTermHops = 30, blockHops = 4;

    void closeHop (double energy);
    double recentLoudness (int numHops) const noexcept;

    Measures measures;
    bool keepBlocks;
    KWeightedHops hops;
    std::array<double, shortTermHops> recentHops {}; // the last hops' energies, a ring
    juce::int64 hopsDone = 0;
    std::vector<GatingBlock> blocks;
    std::vector<float> shortTerms;
    std::optional<::TruePeakMeter> peaks;
};
// The loudness range by EBU Tech 3342 of short-term readings taken every second: those over -70 LUFS
// and no more than 20 LU under their mean, from the 10th to the 95th percentile.
double loudnessRangeLu (std::span<const float> shortTermLufs);
} // namespace render
