#include "ListeningEstimate.h"

#include "engine/GatedLoudness.h"

#include <algorithm>

namespace render
{
ListeningEstimate::ListeningEstimate (const OrvaneProcessor& p, OfflineRenderer& r, int numChannels, double sampleRate)
    : processor (p)
    , renderer (r)
    , meter (numChannels, sampleRate, Measures::integratedLoudness)
    , framesPerHop ((int) std::lround (sampleRate / 10.0))
    , glideFrames ((juce::int64) std::ceil (OfflineRenderer::longestGlideSeconds * sampleRate))
{
}

// Read after each chunk, so a change is placed at the start of the chunk it happened in: a few
// hundred milliseconds early at most.
void ListeningEstimate::followAnalysis()
{
    if (processor.listenState.load() != ListenState::Remastered)
        return;
    const auto target = processor.autoGainDb.load();
    if (! resultSeen)
    {
        resultSeen = true;
        settledAt = framesAdded + glideFrames;
        makeupDb = glideFromDb = glideToDb = target;
        glideStart = framesAdded;
        renderer.forgetReductions();
        stretches.push_back ({ target, 0.0f });
    }
    else if (target != glideToDb)
    {
        stretches.back().limiterReductionDb = renderer.limiterReductionMaxDb();
        renderer.forgetReductions();
        stretches.push_back ({ target, 0.0f });
        glideFromDb = makeupDb;
        glideToDb = target;
        glideStart = framesAdded;
    }
}

void ListeningEstimate::advance (int numFrames) noexcept
{
    framesAdded += numFrames;
    const auto progress = juce::jlimit (0.0, 1.0, (double) (framesAdded - glideStart) / (double) glideFrames);
    makeupDb = glideFromDb + (float) progress * (glideToDb - glideFromDb);
}

bool ListeningEstimate::add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames)
{
    followAnalysis();
    while (numFrames > 0)
    {
        // Up to the next 100 ms boundary, where the meter closes a hop.
        const auto toBoundary = framesPerHop - (int) (framesAdded % framesPerHop);
        const auto n = juce::jmin (numFrames, toBoundary);
        meter.add (buffer, startFrame, n);
        advance (n);
        if (resultSeen && framesAdded >= settledAt)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                peak = juce::jmax (peak, buffer.getMagnitude (ch, startFrame, n));
            if (framesAdded % framesPerHop == 0)
                blocks.push_back ({ (float) meter.recentLufs (400), makeupDb });
        }
        startFrame += n;
        numFrames -= n;
    }
    return true;
}

PassReading ListeningEstimate::finish (double ceilingDb)
{
    PassReading reading;
    if (blocks.empty())
        return reading;
    stretches.back().limiterReductionDb = renderer.limiterReductionMaxDb();

    const auto finalDb = glideToDb;
    std::vector<GatingBlock> moved;
    moved.reserve (blocks.size());
    for (const auto& b : blocks)
        moved.push_back ({ b.lufs, finalDb - b.makeupDb });
    reading.integratedLufs = GatedLoudness::integratedLufs (moved);

    // The limiter's reduction grows and shrinks dB for dB with the gain ahead of it.
    for (const auto& s : stretches)
        if (s.limiterReductionDb > 0.0f)
            reading.limiterReductionDb =
                juce::jmax (reading.limiterReductionDb, s.limiterReductionDb + finalDb - s.makeupDb);
    reading.overCeilingDb = juce::Decibels::gainToDecibels ((double) peak, -HUGE_VAL) - ceilingDb;
    return reading;
}
} // namespace render
