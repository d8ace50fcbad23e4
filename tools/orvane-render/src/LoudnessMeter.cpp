#include "LoudnessMeter.h"

#include "dsp/GatingHistogram.h"

#include <algorithm>

namespace render
{
namespace
{
double toDb (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -HUGE_VAL;
}
} // namespace

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, Measures whatToMeasure, bool keepGatingBlocks)
    : measures (whatToMeasure)
    , keepBlocks (keepGatingBlocks)
{
    jassert (numChannels == 1 || numChannels == 2);
    hops.prepare (sampleRate);
    if (measures != Measures::integratedLoudness)
    {
        peaks.emplace();
        peaks->prepare (sampleRate, numChannels);
    }
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames)
{
    const auto block =
        juce::dsp::AudioBlock<const float> (buffer).getSubBlock ((size_t) startFrame, (size_t) numFrames);
    if (peaks)
        peaks->process (block);
    for (size_t done = 0; done < block.getNumSamples();)
    {
        const auto n = juce::jmin ((size_t) hops.samplesLeftInHop(), block.getNumSamples() - done);
        if (hops.measure (block.getSubBlock (done, n)))
            closeHop (hops.getHopEnergy());
        done += n;
    }
}

void LoudnessMeter::closeHop (double energy)
{
    recentHops[(size_t) (hopsDone % shortTermHops)] = energy;
    ++hopsDone;
    // A 400 ms gating block every 100 ms; the short-term loudness every second from 3 s on.
    if (hopsDone >= blockHops)
        blocks.push_back ({ (float) recentLoudness (blockHops), 0.0f });
    if (measures == Measures::everything && hopsDone >= shortTermHops && hopsDone % 10 == 0)
        shortTerms.push_back ((float) recentLoudness (shortTermHops));
}

double LoudnessMeter::recentLoudness (int numHops) const noexcept
{
    numHops = (int) juce::jmin ((juce::int64) numHops, hopsDone);
    if (numHops <= 0)
        return -HUGE_VAL;
    double energy = 0.0;
    for (int k = 1; k <= numHops; ++k)
        energy += recentHops[(size_t) ((hopsDone - k) % shortTermHops)];
    const auto meanSquare = energy / ((double) numHops * hops.getHopLength());
    return meanSquare > 0.0 ? loudnessOfMeanSquare (meanSquare) : -HUGE_VAL;
}

LoudnessStats LoudnessMeter::measure() const
{
    LoudnessStats stats;
    if (keepBlocks)
    {
        stats.gatingBlocks = blocks;
        stats.shortTermLufs = shortTerms;
    }
    stats.integratedLufs = GatedLoudness::integratedLufs (blocks);
    if (measures == Measures::everything)
        stats.loudnessRangeLu = loudnessRangeLu (shortTerms);
    if (peaks)
    {
        // The estimates for the last frames come once the file is known to end.
        auto ended = *peaks;
        ended.finish();
        stats.truePeakDbtp = toDb (ended.getTruePeak());
        stats.samplePeakDbfs = toDb (ended.getSamplePeak());
    }
    return stats;
}

double LoudnessMeter::recentLufs (unsigned long milliseconds) const
{
    return recentLoudness ((int) juce::jmin (milliseconds / 100ul, (unsigned long) shortTermHops));
}

double loudnessRangeLu (std::span<const float> shortTermLufs)
{
    std::vector<double> energies;
    for (const auto lufs : shortTermLufs)
        if (lufs > -70.0f) // NaN and -inf never pass
            energies.push_back (std::pow (10.0, lufs / 10.0));
    if (energies.empty())
        return 0.0;
    double mean = 0.0;
    for (const auto e : energies)
        mean += e / (double) energies.size();
    const auto gate = mean * std::pow (10.0, -20.0 / 10.0);
    std::vector<double> passed;
    for (const auto e : energies)
        if (e >= gate)
            passed.push_back (e);
    std::sort (passed.begin(), passed.end());
    auto percentile = [&passed] (double p) { return passed[(size_t) ((double) (passed.size() - 1) * p + 0.5)]; };
    return 10.0 * std::log10 (percentile (0.95) / percentile (0.10));
}
} // namespace render
