#include "support/ProcessorHarness.h"
#include "support/RealtimeProbe.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 480;

class OrvAi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness::setParameter (processor, "orv", 1.0f);
        processor.prepareToPlay (fs, blockSize);
    }

    // A 1 kHz sine at -12 dBFS RMS in both channels.
    static juce::AudioBuffer<float> tone (double seconds)
    {
        return signals::sine (2, (int) (seconds * fs), fs, 1000.0, std::sqrt (2.0f) * std::pow (10.0f, -12.0f / 20.0f));
    }

    void play (juce::AudioBuffer<float> buffer) { harness::processInBlocks (processor, buffer, { blockSize }); }

    OrvaneProcessor processor;
};

TEST_F (OrvAi, ASteadyToneIsRemasteredAfterThreeSeconds)
{
    play (tone (2.9));
    EXPECT_EQ (processor.listenState.load(), ListenState::Listening);
    EXPECT_FLOAT_EQ (processor.autoDrive.load(), 3.0f) << "before any evaluation the defaults show";
    EXPECT_FLOAT_EQ (processor.autoWarmth.load(), 50.0f);

    play (tone (0.2));
    EXPECT_EQ (processor.listenState.load(), ListenState::Remastered);
    EXPECT_NEAR (processor.loudSectionDb.load(), -12.0f, 0.05f);
    EXPECT_NEAR (processor.crestDb.load(), 3.01f, 0.05f);
    EXPECT_FLOAT_EQ (processor.autoRevive.load(), 100.0f);
    EXPECT_FLOAT_EQ (processor.autoDrive.load(), 1.5f);
    EXPECT_FLOAT_EQ (processor.autoWarmth.load(), 50.0f);
    EXPECT_FLOAT_EQ (processor.hissDb.load(), -100.0f);
    EXPECT_FLOAT_EQ (processor.autoDehiss.load(), 0.0f) << "no quiet passage, no hiss, no de-hiss";
}

TEST_F (OrvAi, SilenceKeepsListening)
{
    juce::AudioBuffer<float> silence (2, (int) (10 * fs));
    silence.clear();
    play (silence);
    EXPECT_EQ (processor.listenState.load(), ListenState::Listening);
}

TEST_F (OrvAi, RelistenForgetsTheHistory)
{
    play (tone (3.1));
    ASSERT_EQ (processor.listenState.load(), ListenState::Remastered);

    // A quieter song after RE-LISTEN is judged on its own: without the reset, a window 6 dB below
    // the loudest would be ignored.
    processor.restartListening();
    EXPECT_EQ (processor.listenState.load(), ListenState::Listening) << "shown at once";
    auto quieter = tone (3.1);
    quieter.applyGain (0.5f);
    play (quieter);
    EXPECT_EQ (processor.listenState.load(), ListenState::Remastered);
    EXPECT_NEAR (processor.loudSectionDb.load(), -18.0f, 0.05f);
}

TEST_F (OrvAi, SwitchingOffKeepsResultsAndOnAgainStartsAfresh)
{
    play (tone (3.1));
    harness::setParameter (processor, "orv", 0.0f);
    play (tone (0.1));
    EXPECT_EQ (processor.listenState.load(), ListenState::Off);
    EXPECT_NEAR (processor.loudSectionDb.load(), -12.0f, 0.05f) << "results stay visible";

    harness::setParameter (processor, "orv", 1.0f);
    auto quieter = tone (3.1);
    quieter.applyGain (0.5f);
    play (quieter);
    EXPECT_NEAR (processor.loudSectionDb.load(), -18.0f, 0.05f);
}

TEST_F (OrvAi, RelistenWhileOffDoesNotClaimToListen)
{
    harness::setParameter (processor, "orv", 0.0f);
    play (tone (0.1));
    processor.restartListening();
    play (tone (0.1));
    EXPECT_EQ (processor.listenState.load(), ListenState::Off);
}

TEST_F (OrvAi, PreparationKeepsTheResult)
{
    play (tone (3.1));
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.listenState.load(), ListenState::Remastered);
    EXPECT_NEAR (processor.loudSectionDb.load(), -12.0f, 0.05f);
}

TEST_F (OrvAi, EvaluationsAllocateNothingAndTakeNoLock)
{
    if (! RealtimeProbe::isActive())
        GTEST_SKIP() << "allocation probe is off under sanitizers";

    auto source = tone (7.0);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> view (source.getArrayOfWritePointers(), 2, start, blockSize);
        if (start == blockSize * 350)
            processor.restartListening();
        RealtimeProbe probe;
        processor.processBlock (view, midi);
        ASSERT_EQ (probe.allocations(), 0u) << "at " << start;
        ASSERT_EQ (probe.locks(), 0u) << "at " << start;
    }
    EXPECT_EQ (processor.listenState.load(), ListenState::Remastered);
}

TEST (OrvAiOff, DehissAndReviveKnobsDoNothing)
{
    const auto input = signals::noise (2, 48000, 0.3f, 12);
    auto run = [&] (float dehiss, float revive)
    {
        OrvaneProcessor processor;
        harness::setParameter (processor, "dehiss", dehiss);
        harness::setParameter (processor, "revive", revive);
        processor.prepareToPlay (fs, blockSize);
        auto buffer = input;
        harness::processInBlocks (processor, buffer, { blockSize });
        return buffer;
    };
    EXPECT_EQ (signals::maxDifference (run (0.0f, 0.0f), run (100.0f, 100.0f)), 0.0f);
}

TEST (MeterFeed, PeaksFallBackByAFactorPerBlock)
{
    OrvaneProcessor processor;
    processor.prepareToPlay (fs, 64);
    juce::MidiBuffer midi;
    auto click = signals::impulse (2, 64, 10, 1.0f);
    processor.processBlock (click, midi);
    EXPECT_FLOAT_EQ (processor.inputPeak.load(), 1.0f);

    for (float expected : { 0.85f, 0.7225f, 0.614125f })
    {
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        processor.processBlock (silence, midi);
        EXPECT_FLOAT_EQ (processor.inputPeak.load(), expected);
    }
}

TEST (MeterFeed, GlueReductionReadsZeroWhenIdleAndTheSettledReduction)
{
    OrvaneProcessor processor;
    processor.prepareToPlay (fs, blockSize);
    auto quiet = signals::sine (2, blockSize * 10, fs, 1000.0, 0.01f);
    harness::processInBlocks (processor, quiet, { blockSize });
    EXPECT_NEAR (processor.glueReductionDb.load(), 0.0f, 0.01f);

    auto loud = signals::sine (2, (int) fs * 3, fs, 1000.0, 0.9f);
    harness::processInBlocks (processor, loud, { blockSize });
    EXPECT_GT (processor.glueReductionDb.load(), 0.5f);
}
} // namespace
