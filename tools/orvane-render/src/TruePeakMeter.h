#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace render
{
// True peak by the oversampling method of ITU-R BS.1770: each channel is interpolated at four
// times its rate (twice from 96 kHz, not at all from 192 kHz) and the largest magnitude is kept.
// The interpolator is a 49-tap Hann-windowed sinc split into phases; its first phase passes the
// samples themselves, so the sample peak comes out of the same loop. All phases of one sample are
// computed in one SIMD register, which makes the meter cheap next to a signal chain.
class TruePeakMeter
{
public:
    TruePeakMeter (int numChannels, double sampleRate);

    void add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames);

    // Linear peaks, the largest over the channels (0 before anything was added). The true peak is
    // never below the sample peak.
    double truePeak() const noexcept;
    double samplePeak() const noexcept;

    int oversamplingFactor() const noexcept { return factor; }

private:
    using Phases = float __attribute__ ((vector_size (16))); // one lane per interpolation phase

    static constexpr int designTaps = 49;

    void addChannel (int channel, const float* samples, int numFrames) noexcept;

    int channels;
    int factor;
    int taps;                                // per phase
    std::vector<Phases> coefficients;        // [tap], each holding every phase's coefficient
    std::vector<std::vector<float>> history; // per channel: the last taps - 1 samples, then scratch
    std::vector<Phases> peaks;               // per channel: the largest magnitude of each phase
};
} // namespace render
