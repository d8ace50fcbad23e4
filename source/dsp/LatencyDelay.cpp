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

void LatencyDelay::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (delaySamples == 0)
        return;

    const int size = line.getNumSamples();
    const auto numSamples = (int) block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        float* stored = line.getWritePointer ((int) ch);
        int write = writePos;
        for (int i = 0; i < numSamples; ++i)
        {
            const int read = write - delaySamples < 0 ? write - delaySamples + size : write - delaySamples;
            const float delayed = stored[read];
            stored[write] = samples[i];
            samples[i] = delayed;
            write = write + 1 == size ? 0 : write + 1;
        }
    }
    writePos = (writePos + numSamples) % size;
}
