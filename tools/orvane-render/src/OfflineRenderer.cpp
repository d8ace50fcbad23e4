#include "OfflineRenderer.h"

namespace render
{
static_assert (OfflineRenderer::analysisWindowSeconds >= OfflineRenderer::longestGlideSeconds + 1.0,
               "priming must outlast the longest glide with a margin");

OfflineRenderer::OfflineRenderer (juce::AudioProcessor& p, int numChannels, double rate, int size,
                                  const std::atomic<float>* glue)
    : processor (p)
    , glueReductionDb (glue)
    , channels (numChannels)
    , sampleRate (rate)
    , blockSize (size)
{
    jassert (channels == 1 || channels == 2);
    buffer.setSize (channels, blockSize);
}

juce::Result OfflineRenderer::prepare()
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor does not accept a " + set.getDescription() + " layout");

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, preparedBlockSize());
    processor.prepareToPlay (sampleRate, preparedBlockSize());
    return juce::Result::ok();
}

void OfflineRenderer::process (int numFrames)
{
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, numFrames);
    processor.processBlock (block, midi);
}

bool OfflineRenderer::listen (const FrameSource& source, juce::int64 length)
{
    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, length - position);
        if (! source (buffer, position, n))
            return false;
        process (n);
    }
    return true;
}

int OfflineRenderer::primingSamples() const noexcept
{
    const auto slice = preparedBlockSize();
    const auto window = (juce::int64) std::ceil (analysisWindowSeconds * sampleRate);
    return (int) ((window + slice - 1) / slice * slice);
}

void OfflineRenderer::prime()
{
    const auto slice = preparedBlockSize();
    for (int done = 0, total = primingSamples(); done < total; done += slice)
    {
        buffer.clear();
        process (slice);
    }
}

bool OfflineRenderer::render (const FrameSource& source, juce::int64 length, const FrameSink& sink)
{
    const auto latency = (juce::int64) latencySamples();
    const auto total = length + latency;
    glueMaxDb = 0.0f;

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        const auto fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - position);
        if (fromInput > 0 && ! source (buffer, position, fromInput))
            return false;
        if (fromInput < n)
            buffer.clear (fromInput, n - fromInput);

        process (n);
        if (glueReductionDb != nullptr)
            glueMaxDb = juce::jmax (glueMaxDb, glueReductionDb->load());

        // Output frame `position + i` is input frame `position + i - latency`.
        const auto skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, latency - position);
        if (skip < n && ! sink (buffer, skip, n - skip))
            return false;
    }
    return true;
}
} // namespace render
