#include "TruePeakReference.h"

#include <ebur128.h>

#include <vector>

namespace reference
{
double truePeak (const juce::AudioBuffer<float>& buffer, double sampleRate, int startSample)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples() - startSample;
    if (numChannels == 0 || numSamples <= 0)
        return 0.0;

    auto* state = ebur128_init ((unsigned) numChannels, (unsigned long) sampleRate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved ((size_t) numSamples * (size_t) numChannels);
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            interleaved[(size_t) (i * numChannels + ch)] = buffer.getSample (ch, startSample + i);
    ebur128_add_frames_float (state, interleaved.data(), (size_t) numSamples);

    double largest = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        double peak = 0.0;
        ebur128_true_peak (state, (unsigned) ch, &peak);
        largest = std::max (largest, peak);
    }
    ebur128_destroy (&state);
    return largest;
}

double truePeakDb (const juce::AudioBuffer<float>& buffer, double sampleRate, int startSample)
{
    return 20.0 * std::log10 (std::max (1.0e-12, truePeak (buffer, sampleRate, startSample)));
}
} // namespace reference
