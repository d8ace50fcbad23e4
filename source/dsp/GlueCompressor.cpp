#include "GlueCompressor.h"

namespace
{
constexpr float kneeHalfWidthDb = 2.0f;
}

void GlueCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto fs = spec.sampleRate;
    glue.detectorCoeff = (float) std::exp (-1.0 / (0.03 * fs));
    glue.attackCoeff = (float) std::exp (-1.0 / (0.015 * fs));
    glue.releaseCoeff = (float) std::exp (-1.0 / (0.16 * fs));
    reset();
}

void GlueCompressor::reset() noexcept
{
    glue.envelope = 0.0f;
    glue.gain = 1.0f;
}

void GlueCompressor::setThreshold (float thresholdDb, float ratio) noexcept
{
    glue.thresholdDb = thresholdDb;
    glue.ratio = ratio;
}

float GlueCompressor::gainChangeDb (float overDb, float ratio) noexcept
{
    const float slope = 1.0f / ratio - 1.0f;
    if (overDb > kneeHalfWidthDb)
        return slope * overDb;
    if (overDb > -kneeHalfWidthDb)
        return slope * (overDb + kneeHalfWidthDb) * (overDb + kneeHalfWidthDb) / (4.0f * kneeHalfWidthDb);
    return 0.0f;
}

float GlueCompressor::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    float envelope = glue.envelope, gain = glue.gain, smallestGain = 1.0f;
    const float detector = glue.detectorCoeff;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;
        envelope = detector * envelope + (1.0f - detector) * (0.5f * (l * l + r * r));

        const float over = 10.0f * std::log10 (envelope + 1.0e-12f) - glue.thresholdDb;
        const float target = std::pow (10.0f, gainChangeDb (over, glue.ratio) / 20.0f);
        const float c = gain <= target ? glue.releaseCoeff : glue.attackCoeff;
        gain = c * gain + (1.0f - c) * target;
        smallestGain = juce::jmin (smallestGain, gain);

        left[i] = l * gain;
        if (right != nullptr)
            right[i] = r * gain;
    }

    glue.envelope = envelope;
    glue.gain = gain;
    return smallestGain;
}
