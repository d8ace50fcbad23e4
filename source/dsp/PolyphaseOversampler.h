#pragma once

#include "StereoLanes.h"

#include <array>
#include <cstddef>
#include <vector>

// Four-times oversampling of a stereo pair through two cascaded two-times polyphase IIR half-band
// stages, designed (all-pass method, maximum quality) and computed as juce::dsp::Oversampling
// does it. Each half-band filter is two cascades of first-order all-pass sections, a direct and a
// delayed path; one register carries both paths of both channels: lanes (direct left, direct
// right, delayed left, delayed right). Frames are interleaved (left, right) float pairs.
class PolyphaseOversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maxSections = 6;

    struct Cascade
    {
        int directSections = 0, delayedSections = 0;
        std::array<StereoLanes, maxSections> alpha {}; // section k: direct, direct, delayed, delayed
        std::array<StereoLanes, maxSections> state {};
        StereoLanes held {}; // down-sampling: the delayed path's last output, lanes 0 and 1

        void design (float transitionWidth, float stopbandDb);
        void reset() noexcept;
    };

    PolyphaseOversampler();

    void prepare (int maximumBlockSize);
    void reset() noexcept;

    // Latency in host-rate samples, fractional, as the framework reports it.
    float getLatencyInSamples() const noexcept { return latencySamples; }

    // Block-wise processing for any design: host frames in, 4 * numFrames frames out (returned),
    // and back down into host frames.
    float* processUp (const float* hostFrames, int numFrames) noexcept;
    void processDown (float* hostFrames, int numFrames) noexcept;

    // True when the framework's designs have the section counts the fused kernels are built for.
    bool hasStandardDesign() const noexcept;

    // One input through a cascade: `Delayed` sections on all four lanes, then, when the direct
    // path is one section longer, that section on the direct lanes alone. The arithmetic per lane
    // is the framework's.
    template <int Direct, int Delayed>
    static inline StereoLanes runCascade (StereoLanes x, const StereoLanes* alpha, StereoLanes* state) noexcept
    {
        static_assert (Direct == Delayed || Direct == Delayed + 1);
        for (int k = 0; k < Delayed; ++k)
        {
            const StereoLanes y = alpha[k] * x + state[k];
            state[k] = x - alpha[k] * y;
            x = y;
        }
        if constexpr (Direct > Delayed)
        {
            const StereoLanes y = alpha[Delayed] * x + state[Delayed];
            state[Delayed] = x - alpha[Delayed] * y;
            x = __builtin_shufflevector (y, x, 0, 1, 6, 7);
        }
        return x;
    }

    // Section counts of the framework's designs for (up, down) of each stage.
    static constexpr int firstUpDirect = 4, firstUpDelayed = 3, firstDownDirect = 3, firstDownDelayed = 3;
    static constexpr int secondUpDirect = 3, secondUpDelayed = 2, secondDownDirect = 2, secondDownDelayed = 2;

    Cascade firstUp, firstDown, secondUp, secondDown;
    std::vector<float> fourTimesRate;

private:
    static void upGeneric (Cascade& cascade, const float* input, float* output, int numInputFrames) noexcept;
    static void downGeneric (Cascade& cascade, const float* input, float* output, int numOutputFrames) noexcept;

    std::vector<float> twiceRate;
    float latencySamples = 0.0f;
};

// Up-sampling helpers shared by the generic path and the fused kernels: a frame duplicated onto
// both path lanes, and the two output frames of a cascade result.
inline StereoLanes onBothPaths (float left, float right) noexcept
{
    return StereoLanes { left, right, left, right };
}

inline StereoLanes loadTwoFrames (const float* frames) noexcept
{
    StereoLanes v;
    __builtin_memcpy (&v, frames, sizeof v);
    return v;
}

inline void storeTwoFrames (float* frames, StereoLanes v) noexcept
{
    __builtin_memcpy (frames, &v, sizeof v);
}
