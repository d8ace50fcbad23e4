#include "OfflineRenderer.h"

#include <chrono>
#include <ctime>

namespace render
{
static_assert (OfflineRenderer::analysisWindowSeconds >= OfflineRenderer::longestGlideSeconds + 1.0,
               "priming must outlast the longest glide with a margin");

namespace
{
// Frames moved between the file and the processor at a time, in whole blocks.
constexpr int framesPerChunk = 16384;

// CPU time of the calling thread: unlike the wall clock it does not count the time other threads
// and programs take the core away, so the figure matches a benchmark's.
double threadCpuSeconds() noexcept
{
#if JUCE_LINUX || JUCE_BSD
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
#else
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}
} // namespace

OfflineRenderer::OfflineRenderer (juce::AudioProcessor& p, int numChannels, double rate, int size,
                                  ReductionMeters meters)
    : processor (p)
    , reductions (meters)
    , channels (numChannels)
    , sampleRate (rate)
    , blockSize (size)
    , chunkSize (juce::jmax (1, framesPerChunk / size) * size)
{
    jassert (channels == 1 || channels == 2);
    buffer.setSize (channels, chunkSize);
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

void OfflineRenderer::readReductions() noexcept
{
    if (reductions.glueDb != nullptr)
        glueMaxDb = juce::jmax (glueMaxDb, reductions.glueDb->load());
    if (reductions.limiterDb != nullptr)
        limiterMaxDb = juce::jmax (limiterMaxDb, reductions.limiterDb->load());
}

void OfflineRenderer::process (int numFrames, int framesPerBlock)
{
    // A block longer than the prepared size is handed over in the slices the processor would cut
    // it into anyway, so that the reductions it publishes per slice are all seen.
    const auto slice = preparedBlockSize();
    const auto started = threadCpuSeconds();
    for (int start = 0; start < numFrames; start += framesPerBlock)
    {
        const auto blockEnd = juce::jmin (numFrames, start + framesPerBlock);
        for (int sliceStart = start; sliceStart < blockEnd; sliceStart += slice)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, sliceStart,
                                            juce::jmin (slice, blockEnd - sliceStart));
            processor.processBlock (block, midi);
            readReductions();
        }
    }
    secondsProcessing += threadCpuSeconds() - started;
    frameCount += numFrames;
}

double OfflineRenderer::processorRealtimeFactor() const noexcept
{
    return secondsProcessing > 0.0 ? (double) frameCount / sampleRate / secondsProcessing : 0.0;
}

bool OfflineRenderer::listen (const FrameSource& source, juce::int64 length, const FrameSink& observer)
{
    forgetReductions();
    for (juce::int64 position = 0; position < length; position += chunkSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) chunkSize, length - position);
        if (! source (buffer, position, n))
            return false;
        process (n, blockSize);
        if (observer && ! observer (buffer, 0, n))
            return false;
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
    // Whole slices of the prepared size, which the processor takes without cutting them further,
    // so the silence ends exactly where the analysis closes its window.
    const auto slice = preparedBlockSize();
    const auto slicesPerChunk = juce::jmax (1, chunkSize / slice);
    buffer.clear();
    for (int done = 0, total = primingSamples(); done < total;)
    {
        const auto n = juce::jmin (slicesPerChunk * slice, total - done);
        process (n, slice);
        buffer.clear (0, n);
        done += n;
    }
}

bool OfflineRenderer::render (const FrameSource& source, juce::int64 length, const FrameSink& sink)
{
    const auto latency = (juce::int64) latencySamples();
    const auto total = length + latency;
    forgetReductions();

    for (juce::int64 position = 0; position < total; position += chunkSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) chunkSize, total - position);
        const auto fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - position);
        if (fromInput > 0 && ! source (buffer, position, fromInput))
            return false;
        if (fromInput < n)
            buffer.clear (fromInput, n - fromInput);

        process (n, blockSize);

        // Output frame `position + i` is input frame `position + i - latency`.
        const auto skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, latency - position);
        if (skip < n && ! sink (buffer, skip, n - skip))
            return false;
    }
    return true;
}
} // namespace render
