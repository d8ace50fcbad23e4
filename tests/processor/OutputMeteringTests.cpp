#include "PluginProcessor.h"
#include "support/LoudnessReference.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeProbe.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 480;

// A host's transport, switched by the test.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
};

// With the mix fully dry the output is the input delayed, so the meter reads the signal itself.
std::unique_ptr<OrvaneProcessor> dryProcessor (int numChannels, float outputDb)
{
    auto processor = std::make_unique<OrvaneProcessor>();
    if (numChannels == 1)
        processor->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
    harness::setParameter (*processor, "mix", 0.0f);
    harness::setParameter (*processor, "output", outputDb);
    processor->prepareToPlay (fs, blockSize);
    return processor;
}

juce::AudioBuffer<float> tone (int numChannels, double seconds, double levelDb)
{
    return signals::sine (numChannels, (int) (seconds * fs), fs, 1000.0,
                          (float) juce::Decibels::decibelsToGain (levelDb));
}

struct OutputCase
{
    const char* name;
    int numChannels;
    double inputDb, outputGainDb, expectedLufs;
};

class OutputLoudness : public ::testing::TestWithParam<OutputCase>
{
};

// A 1 kHz sine at L dBFS in both channels reads L LUFS (EBU Tech 3341) and L dBTP; a mono one counts
// twice.
TEST_P (OutputLoudness, ReadsTheOutputAfterTheOutputGain)
{
    const auto& c = GetParam();
    auto processor = dryProcessor (c.numChannels, (float) c.outputGainDb);
    auto signal = tone (c.numChannels, 4.0, c.inputDb);
    harness::processInBlocks (*processor, signal, { blockSize, 37 });

    EXPECT_NEAR (processor->outputShortTermLufs.load(), c.expectedLufs, 0.1);
    EXPECT_NEAR (processor->outputIntegratedLufs.load(), c.expectedLufs, 0.1);
    EXPECT_NEAR (processor->outputTruePeakDb.load(), c.inputDb + c.outputGainDb, 0.05)
        << "a sine peaks at its amplitude";
}

INSTANTIATE_TEST_SUITE_P (Levels, OutputLoudness,
                          ::testing::Values (OutputCase { "Stereo", 2, -20.0, 0.0, -20.0 },
                                             OutputCase { "OutputGain", 2, -20.0, -6.0, -26.0 },
                                             OutputCase { "Mono", 1, -20.0, 0.0, -20.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The processed output (tube, mode chain, limiter) against the reference meter on what came out.
TEST (OutputLoudness, AgreesWithLibebur128OnTheProcessedOutput)
{
    OrvaneProcessor processor;
    harness::setParameter (processor, "mode", 4.0f);
    processor.prepareToPlay (fs, 512);
    auto signal = signals::pinkNoise ((int) fs * 8, 0.6f, 21);
    harness::processInBlocks (processor, signal, { 512 });

    const auto expected = reference::measure (signal, fs);
    EXPECT_NEAR (processor.outputIntegratedLufs.load(), expected.integratedLufs, 0.2);
    EXPECT_NEAR (processor.outputShortTermLufs.load(), expected.shortTermLufs, 0.2);
    EXPECT_NEAR (processor.outputTruePeakDb.load(), expected.truePeakDb, 0.2);
}

// The offline renderer turns the meter off: the output is the same to the bit, and the readings
// stay empty.
TEST (OutputLoudness, TurnedOffMeasuresNothingAndLeavesTheSoundAlone)
{
    auto signal = signals::pinkNoise ((int) fs * 4, 0.6f, 21);
    auto metered = signal, unmetered = signal;

    OrvaneProcessor on, off;
    off.setOutputMeteringEnabled (false);
    for (auto* processor : { &on, &off })
        processor->prepareToPlay (fs, 512);
    harness::processInBlocks (on, metered, { 512 });
    harness::processInBlocks (off, unmetered, { 512 });

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (0, std::memcmp (metered.getReadPointer (ch), unmetered.getReadPointer (ch),
                                   sizeof (float) * (size_t) signal.getNumSamples()));
    EXPECT_GT (on.outputIntegratedLufs.load(), -30.0f);
    EXPECT_EQ (off.outputIntegratedLufs.load(), OutputLoudnessMeter::noLoudness);
    EXPECT_EQ (off.outputShortTermLufs.load(), OutputLoudnessMeter::noLoudness);
    EXPECT_EQ (off.outputTruePeakDb.load(), OutputLoudnessMeter::noLoudness);
}

// Integrated loudness and the true-peak hold count since playback started: a stopped transport's
// audio (a host may still process while stopped) is forgotten when it starts, and a reset forgets
// everything before it.
TEST (OutputLoudness, CountsSincePlaybackStartedOrTheLastReset)
{
    auto processor = dryProcessor (2, 0.0f);
    TestPlayHead transport;
    processor->setPlayHead (&transport);

    auto whileStopped = tone (2, 4.0, -6.0);
    harness::processInBlocks (*processor, whileStopped, { blockSize });
    EXPECT_NEAR (processor->outputIntegratedLufs.load(), -6.0, 0.1);
    juce::AudioBuffer<float> silence (2, blockSize * 4); // the host stops feeding the input
    silence.clear();
    harness::processInBlocks (*processor, silence, { blockSize });

    transport.playing = true;
    auto loud = tone (2, 2.0, -10.0);
    harness::processInBlocks (*processor, loud, { blockSize });
    EXPECT_NEAR (processor->outputIntegratedLufs.load(), -10.0, 0.1) << "the stopped part is forgotten";
    EXPECT_NEAR (processor->outputTruePeakDb.load(), -10.0, 0.05);

    auto quieter = tone (2, 2.0, -16.0);
    harness::processInBlocks (*processor, quieter, { blockSize });
    // Playing on keeps integrating: the mean energy of both halves, 10 log10 ((10^-1 + 10^-1.6) / 2).
    EXPECT_NEAR (processor->outputIntegratedLufs.load(), -12.04, 0.1);

    EXPECT_NEAR (processor->outputTruePeakDb.load(), -10.0, 0.05) << "the true peak holds";

    processor->resetIntegratedLoudness();
    processor->resetTruePeakHold();
    EXPECT_EQ (processor->outputIntegratedLufs.load(), OutputLoudnessMeter::noLoudness) << "the reading clears at once";
    EXPECT_EQ (processor->outputTruePeakDb.load(), OutputLoudnessMeter::noLoudness);
    auto after = tone (2, 2.0, -16.0);
    harness::processInBlocks (*processor, after, { blockSize });
    EXPECT_NEAR (processor->outputIntegratedLufs.load(), -16.0, 0.1);
    EXPECT_NEAR (processor->outputTruePeakDb.load(), -16.0, 0.05);
    processor->setPlayHead (nullptr);
}

TEST (OutputLoudness, MeteringAllocatesNothingAndTakesNoLock)
{
    if (! RealtimeProbe::isActive())
        GTEST_SKIP() << "allocation probe is off under sanitizers";

    auto processor = dryProcessor (2, 0.0f);
    TestPlayHead transport;
    processor->setPlayHead (&transport);
    auto buffer = tone (2, 0.5, -12.0);
    juce::MidiBuffer midi;
    for (int step = 0; step < 40; ++step)
    {
        transport.playing = step % 10 < 5;
        if (step % 7 == 0)
            processor->resetIntegratedLoudness();
        if (step % 9 == 0)
            processor->resetTruePeakHold();
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, (step % 40) * 300, 2400);
        RealtimeProbe probe;
        processor->processBlock (view, midi);
        ASSERT_EQ (probe.allocations(), 0u) << "step " << step;
        ASSERT_EQ (probe.locks(), 0u) << "step " << step;
    }
    processor->setPlayHead (nullptr);
}
} // namespace
