#include "dsp/LookaheadLimiter.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeProbe.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockSize = 512;

// Where a quiet, smooth pulse comes out, to a fraction of a sample (parabolic peak fit), with
// everything at its default. A band-limited pulse measures the delay music sees; a one-sample
// click would also show the ringing of the oversampler's minimum-phase filters.
double measuredPulseDelay (OrvaneProcessor& processor, double sampleRate)
{
    processor.prepareToPlay (sampleRate, blockSize);
    constexpr int centre = 200, halfWidth = 16;
    juce::AudioBuffer<float> buffer (2, (int) sampleRate / 4);
    buffer.clear();
    for (int i = -halfWidth; i <= halfWidth; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, centre + i,
                              0.01f * 0.5f *
                                  (1.0f + std::cos (juce::MathConstants<float>::pi * (float) i / (float) halfWidth)));
    harness::processInBlocks (processor, buffer, { blockSize });

    const int peak = signals::indexOfPeak (buffer, 0);
    const double a = buffer.getSample (0, peak - 1), b = buffer.getSample (0, peak), c = buffer.getSample (0, peak + 1);
    return peak + 0.5 * (a - c) / (a - 2.0 * b + c) - centre;
}

class ChainLatency : public ::testing::TestWithParam<double>
{
};

// The oversampler's delay is fractional; the report is its whole part plus the lookahead.
TEST_P (ChainLatency, ReportedLatencyIsTheMeasuredDelayInWholeSamples)
{
    OrvaneProcessor processor;
    const double measured = measuredPulseDelay (processor, GetParam());
    EXPECT_EQ (processor.getLatencySamples(), (int) measured) << "measured " << measured;
    EXPECT_EQ (processor.getLatencySamples(), 4 + LookaheadLimiter::lookaheadFor (GetParam()));
}

INSTANTIATE_TEST_SUITE_P (SampleRates, ChainLatency, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (ChainLatency, LimiterOffReportsAndKeepsTheSameDelay)
{
    OrvaneProcessor on, off;
    harness::setParameter (off, "limiter", 0.0f);
    const double delayOn = measuredPulseDelay (on, 48000.0);
    const double delayOff = measuredPulseDelay (off, 48000.0);
    EXPECT_EQ (off.getLatencySamples(), on.getLatencySamples());
    EXPECT_NEAR (delayOff, delayOn, 1.0e-3);
}

TEST (ChainLatency, HalfMixDoesNotCombFilter)
{
    // A dry path out of time with the processed one would notch a quiet tone at half mix.
    OrvaneProcessor processor;
    harness::setParameter (processor, "mix", 50.0f);
    harness::setParameter (processor, "warmth", 0.0f);
    harness::setParameter (processor, "drive", 0.0f);
    harness::setParameter (processor, "bias", 0.0f);
    processor.prepareToPlay (48000.0, blockSize);
    const double hz = 48000.0 / (2.0 * processor.getLatencySamples()); // the first notch if misaligned
    auto buffer = signals::sine (2, 48000, 48000.0, hz, 0.01f);
    const double inputDb = signals::rmsDb (buffer, 0);
    harness::processInBlocks (processor, buffer, { blockSize });
    const double makeupDb = 3.0; // mode CD
    EXPECT_GT (signals::rmsDb (buffer, 0, 24000), inputDb + makeupDb / 2.0 - 1.5);
}

TEST (ChainModes, MakeupGlidesFromClubToStreamingOverOneAndAHalfSeconds)
{
    constexpr double fs = 48000.0;
    OrvaneProcessor processor;
    harness::setParameter (processor, "mode", 4.0f); // Club, +5 dB
    processor.prepareToPlay (fs, blockSize);

    // A quiet 1 kHz tone sits below the glue threshold and the ceiling, where the modes' tone
    // curves nearly agree, so the level follows the make-up gain.
    auto before = signals::sine (2, (int) fs, fs, 1000.0, 0.01f);
    harness::processInBlocks (processor, before, { blockSize });
    const double clubDb = signals::rmsDb (before, 0, (int) fs / 2);

    harness::setParameter (processor, "mode", 5.0f); // Streaming, 0 dB
    auto after = signals::sine (2, (int) (2.0 * fs), fs, 1000.0, 0.01f);
    harness::processInBlocks (processor, after, { blockSize });

    auto levelAt = [&] (double seconds) { return signals::rmsDb (after, 0, (int) (seconds * fs) - 480, 960) - clubDb; };
    EXPECT_NEAR (levelAt (0.02), 0.0, 0.3);
    EXPECT_NEAR (levelAt (0.75), -2.5, 0.35);
    EXPECT_NEAR (levelAt (1.7), -5.0, 0.3);
}

TEST (ChainRealtime, ModeChangesAndLimiterAndTruePeakSwitchingAllocateNothing)
{
    if (! RealtimeProbe::isActive())
        GTEST_SKIP() << "allocation probe is off under sanitizers";

    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    auto buffer = signals::noise (2, blockSize, 0.9f, 8);
    juce::MidiBuffer midi;
    for (int step = 0; step < 24; ++step)
    {
        harness::setParameter (processor, "mode", (float) (step % 6));
        harness::setParameter (processor, "limiter", (float) (step % 2));
        harness::setParameter (processor, "truepeak", (float) ((step / 2) % 2));
        harness::setParameter (processor, "warmth", (float) (step * 4));
        RealtimeProbe probe;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (probe.allocations(), 0u) << "step " << step;
        ASSERT_EQ (probe.locks(), 0u) << "step " << step;
    }
}

TEST (ChainRobustness, OneBadSampleDoesNotSilenceThePlugInForGood)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f })
    {
        OrvaneProcessor processor;
        processor.prepareToPlay (48000.0, blockSize);
        auto poisoned = signals::sine (2, blockSize, 48000.0, 440.0, 0.3f);
        poisoned.setSample (0, 100, bad);
        juce::MidiBuffer midi;
        processor.processBlock (poisoned, midi);

        auto later = signals::sine (2, blockSize * 8, 48000.0, 440.0, 0.3f);
        harness::processInBlocks (processor, later, { blockSize });
        EXPECT_TRUE (signals::allFiniteAndNormal (poisoned)) << bad;
        EXPECT_TRUE (signals::allFiniteAndNormal (later)) << bad;
        EXPECT_GT (signals::rms (later, 0, blockSize * 4), 0.05) << bad;
    }
}
} // namespace
