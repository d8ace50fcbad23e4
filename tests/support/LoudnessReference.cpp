#include "LoudnessReference.h"

#include <ebur128.h>

#include <vector>

namespace reference
{
Measurement measure (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto channels = (unsigned) buffer.getNumChannels();
    auto* state =
        ebur128_init (channels, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
    if (channels == 1)
        ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);

    std::vector<float> interleaved ((size_t) buffer.getNumSamples() * channels);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (unsigned ch = 0; ch < channels; ++ch)
            interleaved[(size_t) i * channels + ch] = buffer.getSample ((int) ch, i);
    ebur128_add_frames_float (state, interleaved.data(), (size_t) buffer.getNumSamples());

    Measurement m;
    ebur128_loudness_global (state, &m.integratedLufs);
    ebur128_loudness_shortterm (state, &m.shortTermLufs);
    double peak = 0.0;
    for (unsigned ch = 0; ch < channels; ++ch)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (state, ch, &channelPeak);
        peak = juce::jmax (peak, channelPeak);
    }
    m.truePeakDb = 20.0 * std::log10 (peak);
    ebur128_destroy (&state);
    return m;
}

double integratedLufs (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return measure (buffer, sampleRate).integratedLufs;
}
} // namespace reference
