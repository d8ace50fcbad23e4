#include "dsp/LatencyDelay.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
struct DelayCase
{
    int announcedBlock;
    int delaySamples;
    std::vector<int> blockSizes; // cycled
};

// The output is the input moved later by the delay, zeros before it, whatever the block sizes:
// uneven ones, single samples, and blocks longer than announced (a host may send those).
TEST (LatencyDelay, OutputIsTheInputDelayedWhateverTheBlocks)
{
    const std::vector<DelayCase> cases { { 64, 200, { 64, 1, 63, 17 } },
                                         { 64, 200, { 500, 3, 1000 } },
                                         { 16, 5, { 16, 40, 300 } },
                                         { 512, 1, { 512, 7 } } };
    for (const auto& c : cases)
    {
        LatencyDelay delay;
        delay.prepare ({ 48000.0, (juce::uint32) c.announcedBlock, 2 }, c.delaySamples);
        const auto input = signals::noise (2, 6000, 1.0f, 11);
        auto buffer = input;
        juce::dsp::AudioBlock<float> block (buffer);
        size_t next = 0;
        for (size_t start = 0; start < block.getNumSamples();)
        {
            const auto length =
                juce::jmin ((size_t) c.blockSizes[next++ % c.blockSizes.size()], block.getNumSamples() - start);
            delay.process (block.getSubBlock (start, length));
            start += length;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i),
                           i < c.delaySamples ? 0.0f : input.getSample (ch, i - c.delaySamples))
                    << "announced " << c.announcedBlock << ", first block " << c.blockSizes[0] << ", sample " << i;
    }
}
} // namespace
