#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace render
{
// Audio in: fills frames [0, numFrames) of `buffer` with the input's frames from `position` on.
// `numFrames` may be more than one block.
// Returns false to stop the pass (a read error or an interruption).
using FrameSource = std::function<bool (juce::AudioBuffer<float>& buffer, juce::int64 position, int numFrames)>;

// Audio out: frames [start, start + numFrames) of `buffer` are the next frames of the output.
using FrameSink = std::function<bool (const juce::AudioBuffer<float>& buffer, int start, int numFrames)>;

// Gain reductions a processor publishes after every block, in dB; the renderer keeps the largest
// of each pass.
struct ReductionMeters
{
    const std::atomic<float>* glueDb = nullptr;
    const std::atomic<float>* limiterDb = nullptr;
};

// Drives one processor over one input the way a host would, offline: prepared for the file's
// channel layout and sample rate, fed blocks of the chosen size. Audio moves between the file and
// the processor a chunk of whole blocks at a time.
class OfflineRenderer
{
public:
    // The size announced to prepareToPlay is capped, so a huge --block does not make the processor
    // allocate for it; the processor cuts longer blocks into slices of this size.
    static constexpr int largestPreparedBlock = 4096;

    // The analysis evaluates 3 s windows of the signal; the longest smoothing, the make-up gain's
    // glide to the analysis result, takes 1.5 s.
    static constexpr double analysisWindowSeconds = 3.0;
    static constexpr double longestGlideSeconds = 1.5;

    OfflineRenderer (juce::AudioProcessor& processor, int numChannels, double sampleRate, int blockSize,
                     ReductionMeters meters = {});

    // Sets the mono or stereo bus layout and prepares the processor. Preparing again clears the
    // filters and delay lines but keeps what the analysis has learnt.
    juce::Result prepare();

    // The listening pass: the whole input through the processor, the output discarded once
    // `observer` (optional) has seen it. Unlike render() it is not latency compensated.
    bool listen (const FrameSource& source, juce::int64 length, const FrameSink& observer = {});

    // After listen() and prepare(): silence through the processor until every smoothed value has
    // reached the analysis result, so that result applies from the first sample of the render. The
    // silence fills exactly one analysis window (block-rounded, at least 1.5 s plus a margin):
    // silent windows are never evaluated, so the analysis is untouched, and the render's windows
    // fall where the listening pass had them.
    void prime();

    // The rendering pass, latency compensated: the first latencySamples() frames out are dropped and
    // as many frames of silence flush the tail, so the output has the input's length and lines up
    // with it sample for sample.
    bool render (const FrameSource& source, juce::int64 length, const FrameSink& sink);

    int latencySamples() const noexcept { return processor.getLatencySamples(); }
    int preparedBlockSize() const noexcept { return juce::jmin (blockSize, largestPreparedBlock); }
    int primingSamples() const noexcept;

    // The largest gain reductions the glue compressor and the limiter reported since the start of
    // the last listen() or render(), or since forgetReductions(), in dB.
    float glueReductionMaxDb() const noexcept { return glueMaxDb; }
    float limiterReductionMaxDb() const noexcept { return limiterMaxDb; }
    void forgetReductions() noexcept { glueMaxDb = limiterMaxDb = 0.0f; }

    // How many times faster than real time the processor itself ran, over every block it was given
    // (listening, priming, rendering and the flush): the figure a benchmark of the chain measures.
    // The file reading and writing and the metering around it are not counted.
    double processorRealtimeFactor() const noexcept;
    juce::int64 framesProcessed() const noexcept { return frameCount; }

private:
    // Processes frames [0, numFrames) of the buffer in place, in blocks of `framesPerBlock`.
    void process (int numFrames, int framesPerBlock);
    void readReductions() noexcept;

    juce::AudioProcessor& processor;
    ReductionMeters reductions;
    int channels;
    double sampleRate;
    int blockSize;
    int chunkSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    float glueMaxDb = 0.0f, limiterMaxDb = 0.0f;
    juce::int64 frameCount = 0;
    double secondsProcessing = 0.0;
};
} // namespace render
