#include "TruePeakMeter.h"
#include "support/Signals.h"
#include "support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <functional>

// The report's true and sample peaks, checked against libebur128's true-peak meter, which follows
// the same method of BS.1770, and against peaks known in closed form.
namespace
{
double toDb (double linear)
{
    return 20.0 * std::log10 (linear);
}

// A hard-clipped loud mix: brickwalled masters carry their overs between the samples.
juce::AudioBuffer<float> clippedNoise (int channels, int length, std::int64_t seed)
{
    auto audio = signals::noise (channels, length, 3.0f, seed);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::clip (audio.getWritePointer (ch), audio.getReadPointer (ch), -0.9f, 0.9f, length);
    return audio;
}

struct PeakCase
{
    const char* name;
    double sampleRate;
    std::function<juce::AudioBuffer<float> (double rate)> make;
};

std::ostream& operator<< (std::ostream& os, const PeakCase& c)
{
    return os << c.name;
}

class TruePeakAgreement : public ::testing::TestWithParam<PeakCase>
{
};

// Same reading as libebur128 at every rate it treats differently (four times, twice, no
// oversampling), mono and stereo, and whatever the size of the pieces the audio arrives in.
TEST_P (TruePeakAgreement, MatchesLibebur128WholeAndInPieces)
{
    const auto& c = GetParam();
    const auto audio = c.make (c.sampleRate);
    const auto expectedDb = reference::truePeakDb (audio, c.sampleRate);

    for (const int piece : { audio.getNumSamples(), 1, 17, 5000 })
    {
        render::TruePeakMeter meter (audio.getNumChannels(), c.sampleRate);
        for (int start = 0; start < audio.getNumSamples(); start += piece)
            meter.add (audio, start, juce::jmin (piece, audio.getNumSamples() - start));
        EXPECT_NEAR (toDb (meter.truePeak()), expectedDb, 0.005) << "pieces of " << piece;
        EXPECT_EQ (meter.samplePeak(), signals::peak (audio)) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P (
    TruePeakMeter, TruePeakAgreement,
    ::testing::Values (PeakCase { "ClippedStereo44k", 44100.0, [] (double) { return clippedNoise (2, 44100, 5); } },
                       PeakCase { "ClippedMono48k", 48000.0, [] (double) { return clippedNoise (1, 48000, 6); } },
                       PeakCase { "Sine19kStereo48k", 48000.0,
                                  [] (double rate) { return signals::sine (2, 48000, rate, 19000.0, 0.5f, 0.3); } },
                       PeakCase { "ClippedStereo96k", 96000.0, [] (double) { return clippedNoise (2, 96000, 7); } },
                       PeakCase { "ClippedStereo192k", 192000.0, [] (double) { return clippedNoise (2, 96000, 8); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A sine at a quarter of the sample rate, sampled 45 degrees off its crests: every sample sits at
// A / sqrt 2, 3 dB under the waveform's true peak A, which falls midway between two samples. The
// short interpolator reads a hair high there (0.1 dB, as libebur128's does), well within what
// BS.1770 allows a true-peak meter.
TEST (TruePeakMeter, FindsTheCrestBetweenTheSamplesOfAQuarterRateSine)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.5f;
    const auto audio = signals::sine (2, 9600, rate, rate / 4.0, amplitude, juce::MathConstants<double>::pi / 4.0);

    render::TruePeakMeter meter (2, rate);
    meter.add (audio, 0, audio.getNumSamples());
    EXPECT_NEAR (toDb (meter.samplePeak()), toDb (amplitude) - 3.01, 0.01);
    EXPECT_NEAR (toDb (meter.truePeak()), toDb (amplitude), 0.15);
}

// The loudest channel sets the reading; nothing added reads as silence.
TEST (TruePeakMeter, ReadsTheLoudestChannelAndSilenceAsZero)
{
    render::TruePeakMeter meter (2, 44100.0);
    EXPECT_EQ (meter.truePeak(), 0.0);
    EXPECT_EQ (meter.samplePeak(), 0.0);

    juce::AudioBuffer<float> audio (2, 1000);
    audio.clear();
    audio.setSample (1, 500, -0.25f);
    meter.add (audio, 0, 1000);
    EXPECT_EQ (meter.samplePeak(), 0.25);
    EXPECT_NEAR (meter.truePeak(), 0.25, 1.0e-6);
}
} // namespace
