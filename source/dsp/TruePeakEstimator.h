#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Estimates the true (inter-sample) peak of a signal the way BS.1770-4 Annex 2 describes it: the
// signal is up-sampled four times by a polyphase interpolating FIR and the largest magnitude of
// the up-sampled signal is the estimate.
//
// The interpolator is a windowed sinc (Kaiser window, beta 5) of 12 taps per phase, like the
// 48-tap filter of the recommendation, but centred on a sample: phase 0 is the sample itself, so
// the estimate never reads below the sample peak, and phases 1 to 3 are the points a quarter, a
// half and three quarters of the way to the next sample. Each phase has unit gain at DC. Up to
// 0.36 times the sample rate (16 kHz at 44.1 kHz) every phase is flat within 0.035 dB; above it
// the response falls (-0.65 dB at 0.4, -2.3 dB at 0.43 times the rate), as every interpolator of
// this length does.
//
// Sample rates: four times at every rate. The recommendation's meters drop to two times at
// 96 kHz and to the plain samples at 192 kHz; the four-times estimate contains the points they
// look at (the samples and the half-way points), so it reads as high as they do or higher, and
// 8 kHz is up-sampled four times like 44.1 or 48 kHz. The estimate lags the input by five
// samples at every rate (the interpolator looks six samples ahead of the interval it fills).
//
// Agreement with libebur128's true-peak measurement (four times below 96 kHz): within 0.05 dB on
// sines from 20 Hz to 0.3 times the rate, the quarter-rate sine at 45 degrees included, and on
// hard-clipped tones; white noise reads 0.13 dB higher, its top octave reaching further through
// this interpolator (tests/dsp/TruePeakEstimatorTests.cpp holds the figures).
class TruePeakEstimator
{
public:
    static constexpr int oversampling = 4;
    static constexpr int tapsPerPhase = 12;

    void prepare (double sampleRate, int numChannels); // allocates; nothing allocates afterwards
    void reset() noexcept;

    // How many base-rate samples the estimate lags.
    int getLatencySamples() const noexcept { return latencySamples; }

    // The largest absolute value of the four-times over-sampled signal over the block, across its
    // channels (true peak, linear). Real-time safe. Channels beyond those prepared are ignored.
    float process (juce::dsp::AudioBlock<const float> block) noexcept;

    // The same, sample by sample: for each frame t of the block, `peaks[t]` receives the largest
    // magnitude, across channels, of the four over-sampled points in the interval (t - L - 1,
    // t - L], L being getLatencySamples(): the three points between samples t - L - 1 and t - L,
    // and sample t - L itself. `peaks` holds at least block.getNumSamples() values.
    void processPeaks (juce::dsp::AudioBlock<const float> block, float* peaks) noexcept;

    // The interpolator's taps for phase 1 to 3 (phase 0 is the sample itself): tap j weighs the
    // sample j places after the oldest of the 12 that the point depends on.
    static const std::array<std::array<float, tapsPerPhase>, oversampling>& phaseTaps() noexcept;

private:
    static constexpr int history = tapsPerPhase - 1;
    static constexpr int chunkFrames = 256;
    static constexpr int latencySamples = tapsPerPhase / 2 - 1;
    static constexpr int pairs = tapsPerPhase / 2;

    void processChunk (juce::dsp::AudioBlock<const float> chunk, float* peaks) noexcept;

    std::array<float, pairs> halfwayTaps {}, sumTaps {}, differenceTaps {};
    int numPrepared = 0;
    int stride = 0;
    // Per channel: the last `history` samples followed by the chunk being worked on.
    std::vector<float> lines;
};
