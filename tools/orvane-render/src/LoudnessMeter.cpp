#include "LoudnessMeter.h"

#include <ebur128.h>

namespace render
{
struct LoudnessMeter::State
{
    explicit State (ebur128_state* s)
        : meter (s)
    {
    }
    ~State() { ebur128_destroy (&meter); }
    ebur128_state* meter;
};

namespace
{
double toDb (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -HUGE_VAL;
}
} // namespace

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate)
    : channels (numChannels)
{
    auto* meter = ebur128_init ((unsigned) numChannels, (unsigned long) std::lround (sampleRate),
                                EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK |
                                    EBUR128_MODE_SAMPLE_PEAK);
    if (meter == nullptr)
        throw std::bad_alloc();
    state = std::make_unique<State> (meter);
    if (numChannels == 1)
        ebur128_set_channel (meter, 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames)
{
    interleaved.resize ((size_t) (numFrames * channels));
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* source = buffer.getReadPointer (ch, startFrame);
        for (int i = 0; i < numFrames; ++i)
            interleaved[(size_t) (i * channels + ch)] = source[i];
    }
    ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) numFrames);
}

LoudnessStats LoudnessMeter::measure() const
{
    LoudnessStats stats;
    double value = 0.0;
    if (ebur128_loudness_global (state->meter, &value) == EBUR128_SUCCESS)
        stats.integratedLufs = value;
    if (ebur128_loudness_range (state->meter, &value) == EBUR128_SUCCESS)
        stats.loudnessRangeLu = value;

    double truePeak = 0.0, samplePeak = 0.0;
    for (unsigned ch = 0; ch < (unsigned) channels; ++ch)
    {
        if (ebur128_true_peak (state->meter, ch, &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);
        if (ebur128_sample_peak (state->meter, ch, &value) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, value);
    }
    stats.truePeakDbtp = toDb (truePeak);
    stats.samplePeakDbfs = toDb (samplePeak);
    return stats;
}

double LoudnessMeter::recentLufs (unsigned long milliseconds) const
{
    double value = -HUGE_VAL;
    if (ebur128_loudness_window (state->meter, milliseconds, &value) != EBUR128_SUCCESS)
        return -HUGE_VAL;
    return value;
}
} // namespace render
