#include "OutputLoudnessMeter.h"

namespace
{
constexpr double absoluteGateLufs = -70.0;

float toMeterReading (double meanSquare) noexcept
{
    return meanSquare > 0.0 ? (float) loudnessOfMeanSquare (meanSquare) : OutputLoudnessMeter::noLoudness;
}
} // namespace

void OutputLoudnessMeter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    hops.prepare (processSpec.sampleRate);
    hopLength = hops.getHopLength();
    truePeak.prepare (processSpec.sampleRate, (int) processSpec.numChannels);
    reset();
}

void OutputLoudnessMeter::reset() noexcept
{
    hops.reset();
    hopEnergies.fill (0.0);
    ringPosition = 0;
    shortTermLufs = noLoudness;
    resetIntegrated();
    truePeak.reset();
}

void OutputLoudnessMeter::resetIntegrated() noexcept
{
    hopsSinceIntegrationStart = 0;
    integrated.clear();
}

void OutputLoudnessMeter::process (juce::dsp::AudioBlock<const float> block) noexcept
{
    const auto numChannels = block.getNumChannels();
    if (numChannels == 0)
        return;

    truePeak.process (block);

    for (size_t start = 0; start < block.getNumSamples();)
    {
        const auto length = juce::jmin (block.getNumSamples() - start, (size_t) hops.samplesLeftInHop());
        if (hops.measure (block.getSubBlock (start, length)))
            endHop (hops.getHopEnergy());
        start += length;
    }
}

void OutputLoudnessMeter::resetTruePeak() noexcept
{
    truePeak.resetHold();
}

float OutputLoudnessMeter::getTruePeakDb() const noexcept
{
    return truePeak.getTruePeak() > 0.0f ? 20.0f * std::log10 (truePeak.getTruePeak()) : noLoudness;
}

void OutputLoudnessMeter::endHop (double hopEnergy) noexcept
{
    hopEnergies[(size_t) ringPosition] = hopEnergy;
    ringPosition = (ringPosition + 1) % shortTermHops;

    double window = 0.0;
    for (const auto e : hopEnergies)
        window += e;
    shortTermLufs = toMeterReading (window / (shortTermHops * (double) hopLength));

    // Counted only as far as the decisions need, so nothing wraps however long the meter runs.
    hopsSinceIntegrationStart = juce::jmin (hopsSinceIntegrationStart + 1, gatingBlockHops);
    if (hopsSinceIntegrationStart < gatingBlockHops)
        return;

    double block = 0.0;
    for (int i = 1; i <= gatingBlockHops; ++i)
        block += hopEnergies[(size_t) ((ringPosition - i + shortTermHops) % shortTermHops)];
    const double meanSquare = block / (gatingBlockHops * (double) hopLength);

    if (meanSquare > 0.0 && loudnessOfMeanSquare (meanSquare) >= absoluteGateLufs)
        integrated.add (meanSquare);
}
