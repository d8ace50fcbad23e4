#include "Revive.h"

namespace
{
float coefficientFor (double seconds, double sampleRate)
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

void Revive::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const double fs = processSpec.sampleRate;
    reviveDetector.setCoefficients (BiquadDesign::highPass (fs, 150.0, juce::MathConstants<double>::sqrt2 * 0.5));
    smoothing = coefficientFor (0.0005, fs);
    fast = { coefficientFor (0.001, fs), coefficientFor (0.04, fs) };
    slow = { coefficientFor (0.02, fs), coefficientFor (0.2, fs) };
    reset();
}

void Revive::reset() noexcept
{
    reviveDetector.reset();
    reviveEnv[0] = reviveEnv[1] = 0.0f;
    reviveGain = 1.0f;
}

float Revive::targetGain (float f, float s, float r) noexcept
{
    const float target =
        f > s ? 1.0f + juce::jmin (1.2f, (f - s) / (s + 0.0001f)) * r : 1.0f - 0.3f * r * (1.0f - f / (s + 0.000001f));
    return juce::jlimit (0.5f, 2.2f, target);
}

void Revive::process (juce::dsp::AudioBlock<float> block, float r) noexcept
{
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;
    float f = reviveEnv[0], s = reviveEnv[1], gain = reviveGain;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float mid = 0.5f * (left[i] + (right != nullptr ? right[i] : left[i]));
        const float level = std::abs (reviveDetector.processSample (mid));

        const float fc = f < level ? fast.attack : fast.release;
        f = fc * f + (1.0f - fc) * level;
        const float sc = s < level ? slow.attack : slow.release;
        s = sc * s + (1.0f - sc) * level;

        gain = smoothing * gain + (1.0f - smoothing) * targetGain (f, s, r);
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }

    reviveEnv[0] = f;
    reviveEnv[1] = s;
    reviveGain = gain;
}
