#include "LatencyDelay.h"

void LatencyDelay::prepare (const juce::dsp::ProcessSpec& processSpec, int newDelaySamples)
{
    delaySamples = juce::jmax (0, newDelaySamples);
    line.setSize (2, (int) processSpec.maximumBlockSize + delaySamples + 1);
    reset();
}

void LatencyDelay::reset() noexcept
{
    line.clear();
    writePos = 0;
}

// The line holds the block and the `delaySamples` before it without overlap (it is that much
// longer than the largest block), so the block is stored first and then read back delayed, each
// as at most two contiguous copies.
void LatencyDelay::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (delaySamples == 0)
        return;

    // A block longer than announced goes through in parts the line holds.
    const auto longest = (size_t) (line.getNumSamples() - delaySamples);
    for (size_t start = 0; start < block.getNumSamples(); start += longest)
        processPart (block.getSubBlock (start, juce::jmin (longest, block.getNumSamples() - start)));
}

void LatencyDelay::processPart (juce::dsp::AudioBlock<float> block) noexcept
{
    const int size = line.getNumSamples();
    const auto numSamples = (int) block.getNumSamples();
    const int readPos = writePos - delaySamples < 0 ? writePos - delaySamples + size : writePos - delaySamples;
    auto copyAround = [size] (float* ring, int start, const float* from, int count)
    {
        const int first = juce::jmin (count, size - start);
        std::copy (from, from + first, ring + start);
        std::copy (from + first, from + count, ring);
    };
    auto readAround = [size] (const float* ring, int start, float* to, int count)
    {
        const int first = juce::jmin (count, size - start);
        std::copy (ring + start, ring + start + first, to);
        std::copy (ring, ring + (count - first), to + first);
    };

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        float* stored = line.getWritePointer ((int) ch);
        copyAround (stored, writePos, samples, numSamples);
        readAround (stored, readPos, samples, numSamples);
    }
    writePos = (writePos + numSamples) % size;
}
