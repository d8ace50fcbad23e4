/*
 * Puts the processor through what strict host validators do. That covers repeated construction,
 * every sample rate and block size with repeated preparation, uneven block splits, empty and
 * oversized blocks, extreme and fast-changing parameters, and parameter changes and editors on
 * other threads. It also covers state round trips, reported latency and non-finite input. The
 * signals helpers judge the output for finiteness, normality, RMS and peak position. The harness
 * helpers set parameters and cut buffers into blocks. Each parameterised suite is instantiated
 * with readable names built from its cases.
 */
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"
#include "support/Seed.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

// What the strictest plug-in validators do to a processor, done to ours.
namespace
{
constexpr std::array<double, 7> sampleRates { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
// Includes a single-sample block and an odd size of 17 alongside powers of two.
constexpr std::array<int, 5> blockSizes { 1, 17, 64, 512, 4096 };

// Processes `numSamples` of noise in blocks of `blockSize`; true when every output sample was
// finite and not subnormal.
bool processNoise (OrvaneProcessor& processor, int numChannels, int numSamples, int blockSize, std::int64_t seed)
{
    auto buffer = signals::noise (numChannels, numSamples, 0.7f, seed);
    harness::processInBlocks (processor, buffer, { blockSize });
    return signals::allFiniteAndNormal (buffer);
}

TEST (HostValidation, OpensAndClosesRepeatedly)
{
    for (int i = 0; i < 20; ++i)
    {
        auto processor = std::make_unique<OrvaneProcessor>();
        // Even rounds prepare, process and release; odd rounds destroy an instance that was never
        // prepared.
        if (i % 2 == 0)
        {
            processor->prepareToPlay (44100.0, 256);
            EXPECT_TRUE (processNoise (*processor, 2, 512, 256, i));
            processor->releaseResources();
        }
    }
}

struct RateAndBlock
{
    double sampleRate;
    int blockSize;
    // Lets gtest print a case readably, as in "48000 Hz, 512".
    friend std::ostream& operator<< (std::ostream& os, const RateAndBlock& c)
    {
        return os << c.sampleRate << " Hz, " << c.blockSize;
    }
};

class EveryRateAndBlockSize : public ::testing::TestWithParam<RateAndBlock>
{
};

// Six modes times the three switches, each prepared, processed, released and prepared again
// (once without the release), in stereo and in mono.
TEST_P (EveryRateAndBlockSize, EveryModeAndSwitchGivesFiniteNormalOutput)
{
    const auto [sampleRate, blockSize] = GetParam();
    // Processes two blocks or 2048 samples, whichever is more: block 4096 gives 8192 samples,
    // block 17 gives 2048.
    const int numSamples = juce::jmax (blockSize * 2, 2048);
    int combinations = 0;

    for (int mode = 0; mode < 6; ++mode)
        for (int switches = 0; switches < 8; ++switches)
        {
            OrvaneProcessor processor;
            // Mono when mode plus switches is a multiple of 5, as with mode 0 and switches 0, or
            // mode 2 and switches 3.
            const bool mono = (mode + switches) % 5 == 0;
            if (mono)
                processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
            harness::setParameter (processor, "mode", (float) mode);
            // Each bit of switches sets one switch: 1 sets orv, 2 sets orvauto, 4 sets limiter.
            // Switches 5 turns orv and the limiter on.
            harness::setParameter (processor, "orv", (float) (switches & 1));
            harness::setParameter (processor, "orvauto", (float) ((switches >> 1) & 1));
            harness::setParameter (processor, "limiter", (float) ((switches >> 2) & 1));

            const int channels = mono ? 1 : 2;
            processor.prepareToPlay (sampleRate, blockSize);
            // The seeds switches, +8 and +16 give each of the three passes different noise.
            ASSERT_TRUE (processNoise (processor, channels, numSamples, blockSize, switches))
                << mode << "/" << switches;
            processor.releaseResources();
            processor.prepareToPlay (sampleRate, blockSize);
            ASSERT_TRUE (processNoise (processor, channels, numSamples, blockSize, switches + 8));
            // Odd modes are prepared again at half the rate, and every mode at double the block
            // size, straight over the last preparation: mode 1 at 44100 Hz with block 17 becomes
            // 22050 Hz with block 34.
            processor.prepareToPlay (sampleRate * (mode % 2 == 0 ? 1.0 : 0.5), blockSize * 2); // no release between
            ASSERT_TRUE (processNoise (processor, channels, numSamples, blockSize * 2, switches + 16));
            ++combinations;
        }
    // Always 48 per instance: 6 modes times 8 switch settings.
    RecordProperty ("combinations", combinations);
}

std::vector<RateAndBlock> allRatesAndBlocks()
{
    std::vector<RateAndBlock> cases;
    // 7 rates times 5 block sizes give 35 instances.
    for (double rate : sampleRates)
        for (int block : blockSizes)
            cases.push_back ({ rate, block });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Host, EveryRateAndBlockSize, ::testing::ValuesIn (allRatesAndBlocks()),
                          [] (const auto& testInfo) {
                              // The rate is truncated to an integer, giving names such as
                              // "44100Hz_512".
                              return std::to_string ((int) testInfo.param.sampleRate) + "Hz_" +
                                     std::to_string (testInfo.param.blockSize);
                          });

TEST (HostValidation, TheSameSignalInOneBlockAndInUnevenChunksGivesTheSameOutput)
{
    juce::Random random (testSeed());
    const auto input = signals::noise (2, 20000, 0.8f, testSeed());

    // Orv AI with Auto Listen holds its restoration at zero until it has a result, so the output
    // may not depend on block boundaries either; longer than 3 s it would (the analysis result
    // applies from a block start).
    for (const bool orv : { false, true })
    {
        OrvaneProcessor reference;
        harness::setParameter (reference, "orv", orv ? 1.0f : 0.0f);
        harness::setParameter (reference, "mode", 4.0f);
        // Both instances are prepared for 20000 samples, so only the split into blocks differs.
        reference.prepareToPlay (48000.0, 20000);
        auto whole = input;
        harness::processInBlocks (reference, whole, { 20000 });

        std::vector<int> chunks;
        // 16 random sizes, each from 1 to 700 samples, since nextInt (700) yields 0 to 699.
        for (int i = 0; i < 16; ++i)
            chunks.push_back (1 + random.nextInt (700));

        OrvaneProcessor chunked;
        harness::setParameter (chunked, "orv", orv ? 1.0f : 0.0f);
        harness::setParameter (chunked, "mode", 4.0f);
        chunked.prepareToPlay (48000.0, 20000);
        auto pieces = input;
        harness::processInBlocks (chunked, pieces, chunks);
        // Exact equality, with no tolerance.
        EXPECT_EQ (signals::maxDifference (whole, pieces), 0.0f) << "orv " << orv;
    }
}

TEST (HostValidation, EmptyBlocksAndBlocksTwiceThePreparedSize)
{
    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block comes first; the blocks after it are twice and sixteen times the
    // prepared 256.
    processor.processBlock (empty, midi);
    EXPECT_TRUE (processNoise (processor, 2, 512, 512, 3));
    EXPECT_TRUE (processNoise (processor, 2, 4096, 4096, 4));
}

TEST (HostValidation, EveryParameterAtItsExtremesAndAutomatedEveryThirtyTwoSamples)
{
    juce::Random random (testSeed());
    // -1 stands for each parameter's own default, as 0 and 1 are the normalised minimum and
    // maximum.
    for (const float setting : { 0.0f, 1.0f, -1.0f }) // minimum, maximum, default
    {
        OrvaneProcessor processor;
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (setting < 0.0f ? p->getDefaultValue() : setting);
        processor.prepareToPlay (44100.0, 512);
        EXPECT_TRUE (processNoise (processor, 2, 44100, 512, 5)) << "setting " << setting;
    }

    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto buffer = signals::noise (2, 48000 * 4, 0.9f, testSeed());
    juce::MidiBuffer midi;
    // Four seconds at 48 kHz in 32-sample steps gives 6000 blocks, each one preceded by a change
    // to a random parameter.
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
    {
        auto* p = processor.getParameters()[random.nextInt (processor.getParameters().size())];
        p->setValueNotifyingHost (random.nextFloat());
        // A view into the buffer's own channels at start, so the output is written back in place.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, 32);
        processor.processBlock (view, midi);
    }
    EXPECT_TRUE (signals::allFiniteAndNormal (buffer));
}

TEST (HostValidation, ParameterChangesFromAnotherThreadWhileProcessing)
{
    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> finished { false };
    std::atomic<bool> allFinite { true };

    std::thread audio (
        [&]
        {
            auto buffer = signals::noise (2, 256, 0.5f, 8);
            juce::MidiBuffer midi;
            for (int block = 0; block < 500; ++block)
            {
                // The same buffer is processed over and over, so each block's output becomes the
                // next block's input.
                processor.processBlock (buffer, midi);
                if (! signals::allFiniteAndNormal (buffer))
                    allFinite = false;
            }
            finished = true;
        });

    juce::Random random (testSeed());
    while (! finished)
    {
        // Changes a parameter and restarts listening on this thread for as long as the audio
        // thread is still running its 500 blocks.
        auto* p = processor.getParameters()[random.nextInt (processor.getParameters().size())];
        p->setValueNotifyingHost (random.nextFloat());
        processor.restartListening();
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_TRUE (allFinite.load());
}

TEST (HostValidation, RandomStateRestoresIntoAFreshInstanceByteForByte)
{
    juce::Random random (testSeed());
    for (int round = 0; round < 20; ++round)
    {
        // Values a user can set: on each parameter's grid.
        OrvaneProcessor source;
        for (auto* p : source.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            // Converting from 0 to 1, snapping to a legal value and converting back puts a random
            // value on the parameter's own steps, in the normalised form that
            // setValueNotifyingHost takes.
            const auto& range = ranged->getNormalisableRange();
            p->setValueNotifyingHost (
                range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (random.nextFloat()))));
        }
        juce::MemoryBlock saved;
        source.getStateInformation (saved);

        OrvaneProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        for (const auto* id : ParameterIds::all)
            ASSERT_EQ (harness::getParameter (restored.apvts, id), harness::getParameter (source.apvts, id))
                << round << id;

        juce::MemoryBlock again;
        restored.getStateInformation (again);
        // Saving the restored instance must give the same bytes, not just equal parameter values.
        ASSERT_EQ (again, saved) << round;
    }
}

TEST (HostValidation, StateRestoredFromABackgroundThreadWithTheEditorOpen)
{
    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    OrvaneProcessor other;
    harness::setParameter (other, "drive", 8.0f);
    harness::setParameter (other, "mode", 2.0f);
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    // Joined before the pump, so the restore is finished and only its asynchronous effects on the
    // editor remain.
    std::thread restorer ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    restorer.join();
    // Let the editor's attachments deliver their asynchronous updates.
    pumpMessages (50);
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "drive"), 8.0f);
    // Tells the processor before the editor is destroyed, which clears its active editor.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (HostValidation, EditorOpenedBeforePreparationAndWhileAudioRuns)
{
    OrvaneProcessor processor;
    {
        // An editor made before any preparation and dropped at the end of this block.
        std::unique_ptr<juce::AudioProcessorEditor> early (processor.createEditorIfNeeded());
        pumpMessages (40);
        processor.editorBeingDeleted (early.get());
    }

    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false }, allSound { true };
    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            for (std::int64_t block = 0; ! stop; ++block)
            {
                // The seed follows the block number, so each block gets fresh noise until stop is
                // set.
                auto buffer = signals::noise (2, 256, 0.5f, block);
                processor.processBlock (buffer, midi);
                // Past the first blocks (the latency), finite, normal and audible throughout.
                if (block > 2 && (! signals::allFiniteAndNormal (buffer) || signals::rms (buffer, 0) < 0.05))
                    allSound = false;
            }
        });
    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        editor->setSize (editor->getWidth(), editor->getHeight());
        pumpMessages (40);
        // Each new editor must be the active one until it is reported as being deleted.
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        processor.editorBeingDeleted (editor.get());
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (allSound.load()) << "the audio ran on, untouched by the editors";
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

struct RateLatency
{
    double sampleRate;
    // 4 plus 3 ms rounded down: 48000 Hz gives 144 + 4 = 148, and 44100 Hz gives 132 + 4 = 136.
    int latency; // the oversampler's 4 samples and the limiter's 3 ms lookahead, in whole samples
};

class LatencyAtEveryRate : public ::testing::TestWithParam<RateLatency>
{
};

// Neutral settings: a quiet band-limited pulse comes out the reported latency later, to within
// the oversampler's fraction of a sample.
TEST_P (LatencyAtEveryRate, ReportedLatencyMatchesTheMeasuredDelay)
{
    const double fs = GetParam().sampleRate;
    OrvaneProcessor processor;
    processor.prepareToPlay (fs, 512);
    EXPECT_EQ (processor.getLatencySamples(), GetParam().latency);

    // About 0.4 ms wide: short enough that the low-cut filters' phase barely moves its peak.
    constexpr int centre = 300;
    // Half the width, in samples, is 0.2 ms but at least 2: 48 kHz gives 10, and 8 kHz gives 2
    // (1.6 rounded).
    const int halfWidth = juce::jmax (2, juce::roundToInt (fs * 0.0002));
    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    // A raised cosine of peak 0.01 centred on sample 300 on both channels: 0.005 times (1 + cos(pi
    // i / h)) is 0.01 at i = 0 and 0 at both ends.
    for (int i = -halfWidth; i <= halfWidth; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, centre + i,
                              0.01f * 0.5f *
                                  (1.0f + std::cos (juce::MathConstants<float>::pi * (float) i / (float) halfWidth)));
    harness::processInBlocks (processor, buffer, { 512 });
    const int peak = signals::indexOfPeak (buffer, 0);
    // The peak must land at the reported latency or one sample later.
    EXPECT_GE (peak - centre, processor.getLatencySamples());
    EXPECT_LE (peak - centre, processor.getLatencySamples() + 1);
}

INSTANTIATE_TEST_SUITE_P (Host, LatencyAtEveryRate,
                          ::testing::Values (RateLatency { 8000.0, 28 }, RateLatency { 22050.0, 70 },
                                             RateLatency { 44100.0, 136 }, RateLatency { 48000.0, 148 },
                                             RateLatency { 88200.0, 268 }, RateLatency { 96000.0, 292 },
                                             RateLatency { 192000.0, 580 }),
                          [] (const auto& testInfo)
                          { return std::to_string ((int) testInfo.param.sampleRate) + "Hz"; });

struct PoisonCase
{
    const char* name;
    float value;
};

class NonFiniteInput : public ::testing::TestWithParam<PoisonCase>
{
};

TEST_P (NonFiniteInput, OutputIsFiniteAgainWithinAFewBlocks)
{
    for (const bool orv : { false, true })
    {
        OrvaneProcessor processor;
        harness::setParameter (processor, "orv", orv ? 1.0f : 0.0f);
        harness::setParameter (processor, "mix", 50.0f);
        processor.prepareToPlay (48000.0, 256);
        juce::MidiBuffer midi;

        auto poisoned = signals::noise (2, 256, 0.5f, 1);
        // A single bad sample on channel 1 in the first block.
        poisoned.setSample (1, 77, GetParam().value);
        processor.processBlock (poisoned, midi);

        auto after = signals::noise (2, 256 * 40, 0.5f, 2);
        harness::processInBlocks (processor, after, { 256 });
        // Blocks 4 to 39 of the 40 clean blocks, leaving 4 blocks to recover.
        juce::AudioBuffer<float> tail (after.getArrayOfWritePointers(), 2, 256 * 4, 256 * 36);
        EXPECT_TRUE (signals::allFiniteAndNormal (tail)) << GetParam().name << " orv " << orv;
        EXPECT_GT (signals::rms (tail, 1), 0.05) << "still making sound";
    }
}

// Huge is finite, but far beyond any normal audio level.
INSTANTIATE_TEST_SUITE_P (Host, NonFiniteInput,
                          ::testing::Values (PoisonCase { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                             PoisonCase { "Inf", std::numeric_limits<float>::infinity() },
                                             PoisonCase { "MinusInf", -std::numeric_limits<float>::infinity() },
                                             PoisonCase { "Huge", 1.0e30f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
