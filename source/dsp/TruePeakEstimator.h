#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Estimates the true (inter-sample) peak of a signal the way BS.1770-4 Annex 2 describes it: the
// signal is up-sampled four times by a polyphase interpolating FIR and the largest magnitude of
// the up-sampled signal is the estimate.
//
// The interpolator is a windowed sinc (Kaiser window, beta 5), centred on a sample: phase 0 is
// the sample itself, so the estimate never reads below the sample peak, and phases 1 to 3 are the
// points a quarter, a half and three quarters of the way to the next sample. Each phase has unit
// gain at DC.
//
// Sample rates. Four times at every rate, with a longer interpolator from 88.2 kHz up:
// - Below 88.2 kHz (8 kHz included), 12 taps per phase, like the recommendation's 48-tap filter.
//   Up to 0.36 times the sample rate (16 kHz at 44.1 kHz) every phase is flat within 0.035 dB;
//   above it the response falls (-0.65 dB at 0.4, -2.3 dB at 0.43 times the rate), as every
//   interpolator of this length does. The estimate lags the input by 5 samples.
// - From 88.2 kHz, 24 taps per phase, flat within 0.02 dB up to 0.42 times the rate (-1.6 dB at
//   0.46). Meters following the recommendation up-sample two times at 96 kHz, with a filter of
//   that length, and read plain samples at 192 kHz; this estimate holds their points (the samples
//   and the half-way points) through a filter as flat, so it reads as high as they do or higher.
//   The lookahead of a limiter is long at these rates, so the lag of 11 samples costs nothing.
//
// Agreement with libebur128's true-peak measurement (four times below 96 kHz): within 0.05 dB on
// sines from 20 Hz to 0.3 times the rate, the quarter-rate sine at 45 degrees included, and on
// hard-clipped tones; white noise reads 0.13 dB higher, its top octave reaching further through
// this interpolator (tests/dsp/TruePeakEstimatorTests.cpp holds the figures).
class TruePeakEstimator
{
public:
    static constexpr int oversampling = 4;
    static constexpr int maxTapsPerPhase = 24;

    // Taps per phase of the interpolator at a sample rate: 12, and 24 from 88.2 kHz.
    static int tapsPerPhaseFor (double sampleRate) noexcept;
    // The lag of the estimate at a sample rate, in samples.
    static int latencyFor (double sampleRate) noexcept { return tapsPerPhaseFor (sampleRate) / 2 - 1; }

    void prepare (double sampleRate, int numChannels); // allocates; nothing allocates afterwards
    void reset() noexcept;

    // How many base-rate samples the estimate lags.
    int getLatencySamples() const noexcept { return tapsPerPhase / 2 - 1; }
    int getTapsPerPhase() const noexcept { return tapsPerPhase; }

    // The largest absolute value of the four-times over-sampled signal over the block, across its
    // channels (true peak, linear). Real-time safe. Channels beyond those prepared are ignored.
    float process (juce::dsp::AudioBlock<const float> block) noexcept;

    // The same, sample by sample: for each frame t of the block, `peaks[t]` receives the largest
    // magnitude, across channels, of the four over-sampled points in the interval (t - L - 1,
    // t - L], L being getLatencySamples(): the three points between samples t - L - 1 and t - L,
    // and sample t - L itself. `peaks` holds at least block.getNumSamples() values.
    void processPeaks (juce::dsp::AudioBlock<const float> block, float* peaks) noexcept;

private:
    static constexpr int chunkFrames = 256;
    static constexpr int maxPairs = maxTapsPerPhase / 2;

    void design (int taps);
    void processChunk (juce::dsp::AudioBlock<const float> chunk, float* peaks) noexcept;
    template <int Pairs>
    void estimateLine (const float* line, int numFrames, bool firstChannel, float* chunkPeaks) const noexcept;

    int tapsPerPhase = 12;
    // The interpolator folded on its symmetry (see the source).
    std::array<float, maxPairs> halfwayTaps {}, sumTaps {}, differenceTaps {};
    int numPrepared = 0;
    int stride = 0;
    // Per channel: the last tapsPerPhase - 1 samples followed by the chunk being worked on.
    std::vector<float> lines;
};
