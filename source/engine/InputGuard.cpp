#include "InputGuard.h"

namespace InputGuard
{
void sanitise (juce::dsp::AudioBlock<float> block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* samples = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            // Written so that NaN fails both comparisons and becomes 0; branch-free, it vectorises.
            const float x = samples[i];
            const float magnitude = std::abs (x);
            const float limited = x > 0.0f ? maximumMagnitude : -maximumMagnitude;
            samples[i] = magnitude <= maximumMagnitude ? x : (magnitude < INFINITY ? limited : 0.0f);
        }
    }
}
} // namespace InputGuard
