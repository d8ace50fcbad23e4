#include "MonoBass.h"

void MonoBass::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sideHighPassA.setCoefficients (BiquadDesign::highPass (processSpec.sampleRate, 120.0, 0.54));
    sideHighPassB.setCoefficients (BiquadDesign::highPass (processSpec.sampleRate, 120.0, 1.31));
    reset();
}

void MonoBass::reset() noexcept
{
    sideHighPassA.reset();
    sideHighPassB.reset();
}

void MonoBass::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() < 2)
        return;

    float* left = block.getChannelPointer (0);
    float* right = block.getChannelPointer (1);
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float mid = 0.5f * (left[i] + right[i]);
        const float side = sideHighPassB.processSample (sideHighPassA.processSample (0.5f * (left[i] - right[i])));
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
