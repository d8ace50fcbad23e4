#include "OfflineRenderer.h"
#include "PluginProcessor.h"
#include "RenderJob.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

namespace
{
// A pure delay that reports its length as latency, and remembers how it was driven.
class DelayLine : public StubProcessor
{
public:
    explicit DelayLine (int delayInSamples)
        : StubProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        , delay (delayInSamples)
    {
    }

    void prepareToPlay (double, int largestBlock) override
    {
        preparedBlock = largestBlock;
        line.assign (2, std::vector<float> ((size_t) delay + 1, 0.0f));
        writeIndex = 0;
        setLatencySamples (delay);
    }

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        channelsSeen = buffer.getNumChannels();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                auto& d = line[(size_t) ch];
                d[(size_t) writeIndex] = buffer.getSample (ch, i);
                buffer.setSample (ch, i, d[(size_t) ((writeIndex + 1) % (int) d.size())]);
            }
            writeIndex = (writeIndex + 1) % (delay + 1);
        }
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) &&
               layouts.getMainInputChannelSet() == out;
    }

    const juce::String getName() const override { return "DelayLine"; }

    int delay;
    int preparedBlock = 0;
    int channelsSeen = 0;

private:
    std::vector<std::vector<float>> line;
    int writeIndex = 0;
};

struct AlignmentCase
{
    int latency;
    int blockSize;
    int channels;
};

std::ostream& operator<< (std::ostream& os, const AlignmentCase& c)
{
    return os << "latency " << c.latency << ", block " << c.blockSize << ", " << c.channels << " ch";
}

class LatencyCompensation : public ::testing::TestWithParam<AlignmentCase>
{
};

// Whatever the latency and the block size, the render has the input's length and lines up with
// it sample for sample: nothing of the start is lost, nothing of the tail is cut.
TEST_P (LatencyCompensation, OutputIsTheInputExactlyRealigned)
{
    const auto [latency, blockSize, channels] = GetParam();
    constexpr int length = 9000;
    auto input = signals::noise (channels, length, 0.5f, 11);
    input.setSample (0, 0, 1.0f);
    input.setSample (channels - 1, length - 1, -1.0f);

    DelayLine delay (latency);
    render::OfflineRenderer renderer (delay, channels, 48000.0, blockSize);
    ASSERT_TRUE (renderer.prepare().wasOk());
    EXPECT_EQ (renderer.latencySamples(), latency);
    EXPECT_EQ (delay.preparedBlock, juce::jmin (blockSize, render::OfflineRenderer::largestPreparedBlock));

    juce::AudioBuffer<float> output (channels, 0);
    auto source = [&] (juce::AudioBuffer<float>& buffer, juce::int64 position, int n)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, (int) position, n);
        return true;
    };
    auto sink = [&] (const juce::AudioBuffer<float>& buffer, int start, int n)
    {
        const auto at = output.getNumSamples();
        output.setSize (channels, at + n, true);
        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, at, buffer, ch, start, n);
        return true;
    };
    ASSERT_TRUE (renderer.render (source, length, sink));

    EXPECT_EQ (delay.getMainBusNumInputChannels(), channels);
    EXPECT_EQ (delay.getMainBusNumOutputChannels(), channels);
    EXPECT_EQ (delay.channelsSeen, channels);
    ASSERT_EQ (output.getNumSamples(), length);
    EXPECT_EQ (signals::maxDifference (output, input), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (OfflineRenderer, LatencyCompensation,
                          ::testing::Values (AlignmentCase { 0, 512, 2 }, AlignmentCase { 1, 512, 2 },
                                             AlignmentCase { 300, 512, 1 }, AlignmentCase { 300, 37, 2 },
                                             AlignmentCase { 700, 256, 2 }, AlignmentCase { 2000, 1, 1 },
                                             AlignmentCase { 123, 5000, 2 }, AlignmentCase { 9500, 512, 2 }));

TEST (OfflineRenderer, PrimingFillsExactlyTheBlocksOfOneAnalysisWindow)
{
    for (const auto& [rate, block] :
         { std::pair { 44100.0, 512 }, { 48000.0, 37 }, { 96000.0, 100000 }, { 8000.0, 1 } })
    {
        DelayLine delay (0);
        const render::OfflineRenderer renderer (delay, 2, rate, block);
        const auto slice = renderer.preparedBlockSize();
        const auto window = 3.0 * rate;
        EXPECT_EQ (renderer.primingSamples() % slice, 0);
        EXPECT_GE (renderer.primingSamples(), window);
        EXPECT_LT (renderer.primingSamples() - slice, window);
    }
}

// The priming after the listening pass must not move what the analysis learnt: its silence is
// never evaluated and never counts as a quiet passage.
TEST (OfflineRenderer, PrimingLeavesTheAnalysisAsTheListeningPassLeftIt)
{
    constexpr double rate = 44100.0;
    const auto music = signals::noise (2, (int) (10 * rate), 0.1f, 5);

    OrvaneProcessor processor;
    harness::setParameter (processor, "orv", 1.0f);
    harness::setParameter (processor, "mode", 5.0f);
    render::OfflineRenderer renderer (processor, 2, rate, 512);
    ASSERT_TRUE (renderer.prepare().wasOk());
    ASSERT_TRUE (renderer.listen (
        [&] (juce::AudioBuffer<float>& buffer, juce::int64 position, int n)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, music, ch, (int) position, n);
            return true;
        },
        music.getNumSamples()));

    const auto heard = render::AnalysisSnapshot::of (processor);
    ASSERT_EQ (heard.listenState, 2) << "the listening pass found no result";
    ASSERT_TRUE (renderer.prepare().wasOk());
    renderer.prime();
    const auto primed = render::AnalysisSnapshot::of (processor);

    EXPECT_EQ (primed.listenState, heard.listenState);
    EXPECT_EQ (primed.autoGainDb, heard.autoGainDb);
    EXPECT_EQ (primed.loudSectionDb, heard.loudSectionDb);
    EXPECT_EQ (primed.crestDb, heard.crestDb);
    EXPECT_EQ (primed.hissDb, heard.hissDb);
    EXPECT_EQ (primed.autoDrive, heard.autoDrive);
}
} // namespace
