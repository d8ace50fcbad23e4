#include "ComparePath.h"

#include "GatingHistogram.h"

void ComparePath::prepare (const juce::dsp::ProcessSpec& processSpec, int latencySamples)
{
    sampleRate = processSpec.sampleRate;
    delay.prepare (processSpec, latencySamples);
    input.setSize (2, (int) processSpec.maximumBlockSize, false, false, false);
    hops.prepare (sampleRate);
    fadeStep = (float) (1.0 / juce::jmax (1.0, crossfadeSeconds * sampleRate));
    reset();
}

void ComparePath::reset() noexcept
{
    delay.reset();
    input.clear();
    inputChannels = inputSamples = 0;
    hops.reset();
    hopEnergies.fill (0.0);
    ringPosition = 0;
    inputShortTermLufs = -std::numeric_limits<float>::infinity();
    gainDb = 0.0f;
    matched = false;
    // A crossfade in progress finishes where it was heading.
    fadePosition = heading ? 1.0f : 0.0f;
}

void ComparePath::captureInput (juce::dsp::AudioBlock<const float> block) noexcept
{
    inputChannels = (int) juce::jmin (block.getNumChannels(), (size_t) input.getNumChannels());
    inputSamples = (int) juce::jmin (block.getNumSamples(), (size_t) input.getNumSamples());
    auto kept = juce::dsp::AudioBlock<float> (input)
                    .getSubsetChannelBlock (0, (size_t) inputChannels)
                    .getSubBlock (0, (size_t) inputSamples);
    kept.copyFrom (block.getSubBlock (0, (size_t) inputSamples));
    delay.process (kept);
    measure (kept);
}

// K-weighted energy in 100 ms hops; the short-term loudness is the mean over the last 30.
void ComparePath::measure (juce::dsp::AudioBlock<const float> block) noexcept
{
    if (block.getNumChannels() == 0)
        return;
    for (size_t start = 0; start < block.getNumSamples();)
    {
        const auto length = juce::jmin (block.getNumSamples() - start, (size_t) hops.samplesLeftInHop());
        const bool hopEnded = hops.measure (block.getSubBlock (start, length));
        start += length;
        if (! hopEnded)
            continue;

        hopEnergies[(size_t) ringPosition] = hops.getHopEnergy();
        ringPosition = (ringPosition + 1) % (int) hopEnergies.size();
        double window = 0.0;
        for (const auto e : hopEnergies)
            window += e;
        const double meanSquare = window / ((double) hopEnergies.size() * hops.getHopLength());
        inputShortTermLufs =
            meanSquare > 0.0 ? (float) loudnessOfMeanSquare (meanSquare) : -std::numeric_limits<float>::infinity();
    }
}

void ComparePath::followLoudness (float outputShortTermLufs, int numSamples) noexcept
{
    // Silence on either side says nothing about the match: the gain holds.
    if (! (outputShortTermLufs >= silentBelowLufs) || ! (inputShortTermLufs >= silentBelowLufs))
        return;
    const auto wanted = juce::jlimit (-maximumGainDb, maximumGainDb, outputShortTermLufs - inputShortTermLufs);
    if (! matched)
    {
        // The first reading stands at once: both sides measured the same stretch of music.
        matched = true;
        gainDb = wanted;
        return;
    }
    const auto follow = 1.0 - std::exp (-numSamples / (gainSmoothingSeconds * sampleRate));
    gainDb += (float) follow * (wanted - gainDb);
}

void ComparePath::process (juce::dsp::AudioBlock<float> output, float outputShortTermLufs, bool engaged) noexcept
{
    const auto numSamples = (int) output.getNumSamples();
    const float gainBefore = juce::Decibels::decibelsToGain (gainDb);
    followLoudness (outputShortTermLufs, numSamples);
    heading = engaged;
    if (! engaged && fadePosition == 0.0f)
        return;

    const float gainAfter = juce::Decibels::decibelsToGain (gainDb);
    const auto channels = juce::jmin ((int) output.getNumChannels(), inputChannels);
    const auto length = juce::jmin (numSamples, inputSamples);
    const float direction = engaged ? fadeStep : -fadeStep;
    float position = fadePosition;
    for (int i = 0; i < length; ++i)
    {
        position = juce::jlimit (0.0f, 1.0f, position + direction);
        // A raised cosine: no corner where the fade starts or ends.
        const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * position);
        const float g = gainBefore + (gainAfter - gainBefore) * ((float) (i + 1) / (float) length);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& sample = output.getChannelPointer ((size_t) ch)[i];
            sample = sample * (1.0f - w) + input.getSample (ch, i) * g * w;
        }
    }
    fadePosition = position;
}
