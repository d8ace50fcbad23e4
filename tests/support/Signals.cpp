#include "Signals.h"

#include <cmath>

namespace signals
{
juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequencyHz, float amplitude,
                               double phase)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    const double step = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = (float) (amplitude * std::sin (phase + step * i));
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, value);
    }
    return buffer;
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, std::int64_t seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int at, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.setSample (ch, at, value);
    return buffer;
}

float peak (const juce::AudioBuffer<float>& buffer, int channel)
{
    float result = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (channel < 0 || ch == channel)
            result = juce::jmax (result, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return result;
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return length > 0 ? std::sqrt (sum / length) : 0.0;
}

double rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return 20.0 * std::log10 (juce::jmax (1.0e-12, rms (buffer, channel, start, length)));
}

int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel)
{
    int index = 0;
    float best = -1.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > best)
        {
            best = std::abs (buffer.getSample (channel, i));
            index = i;
        }
    return index;
}

bool allFiniteAndNormal (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                return false;
        }
    return true;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float result = 0.0f;
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            result = juce::jmax (result, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return result;
}
} // namespace signals
