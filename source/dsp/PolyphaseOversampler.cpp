#include "PolyphaseOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
// The framework's designs for two stages at maximum quality: transition widths and stop-band
// attenuations, up then down.
struct StageDesign
{
    float transitionUp, stopbandUpDb, transitionDown, stopbandDownDb;
};

constexpr StageDesign firstStageDesign { 0.05f, -90.0f, 0.06f, -75.0f };
constexpr StageDesign secondStageDesign { 0.1f, -80.0f, 0.12f, -65.0f };

// One section on all four lanes, for the generic path.
inline StereoLanes section (StereoLanes x, StereoLanes alpha, StereoLanes& state) noexcept
{
    const StereoLanes y = alpha * x + state;
    state = x - alpha * y;
    return y;
}

inline StereoLanes runGeneric (PolyphaseOversampler::Cascade& c, StereoLanes x) noexcept
{
    for (int k = 0; k < c.delayedSections; ++k)
        x = section (x, c.alpha[(size_t) k], c.state[(size_t) k]);
    for (int k = c.delayedSections; k < c.directSections; ++k)
    {
        const StereoLanes y = section (x, c.alpha[(size_t) k], c.state[(size_t) k]);
        x = __builtin_shufflevector (y, x, 0, 1, 6, 7);
    }
    return x;
}
} // namespace

void PolyphaseOversampler::Cascade::design (float transitionWidth, float stopbandDb)
{
    const auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // The delayed path's first element is the one-sample delay itself, realised by the polyphase
    // split; its all-pass sections follow.
    std::vector<float> direct, delayed;
    for (int i = 0; i < structure.directPath.size(); ++i)
        direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        delayed.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // The framework splits its flat list as total - total / 2 direct sections; so do we.
    std::vector<float> all (direct);
    all.insert (all.end(), delayed.begin(), delayed.end());
    const int total = (int) all.size();
    directSections = juce::jmin (maxSections, total - total / 2);
    delayedSections = juce::jmin (maxSections, total / 2);
    jassert (total <= 2 * maxSections && directSections >= delayedSections);

    alpha.fill (StereoLanes {});
    for (int k = 0; k < directSections; ++k)
    {
        const float d = all[(size_t) k];
        const float e = k < delayedSections ? all[(size_t) (directSections + k)] : 0.0f;
        alpha[(size_t) k] = StereoLanes { d, d, e, e };
    }
    reset();
}

void PolyphaseOversampler::Cascade::reset() noexcept
{
    state.fill (StereoLanes {});
    held = StereoLanes {};
}

PolyphaseOversampler::PolyphaseOversampler()
{
    firstUp.design (firstStageDesign.transitionUp, firstStageDesign.stopbandUpDb);
    firstDown.design (firstStageDesign.transitionDown, firstStageDesign.stopbandDownDb);
    secondUp.design (secondStageDesign.transitionUp, secondStageDesign.stopbandUpDb);
    secondDown.design (secondStageDesign.transitionDown, secondStageDesign.stopbandDownDb);

    // The framework derives the latency from the designs' group delay; ask it rather than repeat
    // that derivation, so the reported figure is exactly the framework's.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              false);
    latencySamples = reference.getLatencyInSamples();
}

bool PolyphaseOversampler::hasStandardDesign() const noexcept
{
    return firstUp.directSections == firstUpDirect && firstUp.delayedSections == firstUpDelayed &&
           firstDown.directSections == firstDownDirect && firstDown.delayedSections == firstDownDelayed &&
           secondUp.directSections == secondUpDirect && secondUp.delayedSections == secondUpDelayed &&
           secondDown.directSections == secondDownDirect && secondDown.delayedSections == secondDownDelayed;
}

void PolyphaseOversampler::prepare (int maximumBlockSize)
{
    twiceRate.assign ((size_t) maximumBlockSize * 2 * 2, 0.0f);
    fourTimesRate.assign ((size_t) maximumBlockSize * 4 * 2, 0.0f);
    reset();
}

void PolyphaseOversampler::reset() noexcept
{
    for (auto* cascade : { &firstUp, &firstDown, &secondUp, &secondDown })
        cascade->reset();
}

void PolyphaseOversampler::upGeneric (Cascade& cascade, const float* input, float* output, int numInputFrames) noexcept
{
    for (int i = 0; i < numInputFrames; ++i)
        storeTwoFrames (output + 4 * i, runGeneric (cascade, onBothPaths (input[2 * i], input[2 * i + 1])));
}

void PolyphaseOversampler::downGeneric (Cascade& cascade, const float* input, float* output,
                                        int numOutputFrames) noexcept
{
    const StereoLanes half = splat (0.5f);
    for (int i = 0; i < numOutputFrames; ++i)
    {
        const StereoLanes y = runGeneric (cascade, loadTwoFrames (input + 4 * i));
        const StereoLanes out = (cascade.held + y) * half;
        output[2 * i] = out[0];
        output[2 * i + 1] = out[1];
        cascade.held = __builtin_shufflevector (y, y, 2, 3, 2, 3);
    }
}

float* PolyphaseOversampler::processUp (const float* hostFrames, int numFrames) noexcept
{
    jassert ((size_t) numFrames * 8 <= fourTimesRate.size());
    upGeneric (firstUp, hostFrames, twiceRate.data(), numFrames);
    upGeneric (secondUp, twiceRate.data(), fourTimesRate.data(), numFrames * 2);
    return fourTimesRate.data();
}

void PolyphaseOversampler::processDown (float* hostFrames, int numFrames) noexcept
{
    downGeneric (secondDown, fourTimesRate.data(), twiceRate.data(), numFrames * 2);
    downGeneric (firstDown, twiceRate.data(), hostFrames, numFrames);
}
