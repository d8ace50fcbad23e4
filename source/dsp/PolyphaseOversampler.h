#pragma once

#include "StereoLanes.h"

#include <vector>

// Four-times oversampling of a stereo pair through two cascaded two-times polyphase IIR half-band
// stages, designed (all-pass method, maximum quality) and computed as juce::dsp::Oversampling
// does it, with both channels in one register. Frames are interleaved (left, right) pairs.
class PolyphaseOversampler
{
public:
    static constexpr int factor = 4;

    PolyphaseOversampler();

    void prepare (int maximumBlockSize);
    void reset() noexcept;

    // Latency in host-rate samples, fractional, as the framework reports it.
    float getLatencyInSamples() const noexcept { return latencySamples; }

    // Up-samples `numFrames` interleaved host frames; returns the 4 * numFrames oversampled frames.
    float* processUp (const float* hostFrames, int numFrames) noexcept;

    // Down-samples the oversampled frames (as returned by processUp, possibly modified in place)
    // into `numFrames` interleaved host frames.
    void processDown (float* hostFrames, int numFrames) noexcept;

private:
    // One cascade of first-order all-pass sections split into a direct and a delayed path.
    struct AllpassCascade
    {
        std::vector<float> alpha;
        std::vector<StereoLanes> state;
        int directSections = 0;
        StereoLanes delayed {}; // the delayed path's output held for one sample (down-sampling)

        void design (float transitionWidth, float stopbandDb);
        void reset() noexcept;

        inline StereoLanes runPath (StereoLanes input, int first, int last) noexcept
        {
            for (int n = first; n < last; ++n)
            {
                const StereoLanes a = splat (alpha[(size_t) n]);
                const StereoLanes output = a * input + state[(size_t) n];
                state[(size_t) n] = input - a * output;
                input = output;
            }
            return input;
        }
    };

    struct HalfBandStage
    {
        AllpassCascade up, down;

        void processUp (const float* input, float* output, int numInputFrames) noexcept;
        void processDown (const float* input, float* output, int numOutputFrames) noexcept;
    };

    HalfBandStage first, second;
    std::vector<float> twiceRate, fourTimesRate;
    float latencySamples = 0.0f;
};
