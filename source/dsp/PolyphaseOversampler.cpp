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
} // namespace

void PolyphaseOversampler::AllpassCascade::design (float transitionWidth, float stopbandDb)
{
    const auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    alpha.clear();
    for (int i = 0; i < structure.directPath.size(); ++i)
        alpha.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    // The delayed path's first element is the one-sample delay itself, realised by the polyphase split.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        alpha.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const int total = (int) alpha.size();
    directSections = total - total / 2;
    state.assign (alpha.size(), StereoLanes {});
    delayed = StereoLanes {};
}

void PolyphaseOversampler::AllpassCascade::reset() noexcept
{
    std::fill (state.begin(), state.end(), StereoLanes {});
    delayed = StereoLanes {};
}

void PolyphaseOversampler::HalfBandStage::processUp (const float* input, float* output,
                                                     int numInputFrames) noexcept
{
    const int total = (int) up.alpha.size();
    for (int i = 0; i < numInputFrames; ++i)
    {
        const StereoLanes x = loadPair (input + 2 * i);
        storePair (output + 4 * i, up.runPath (x, 0, up.directSections));
        storePair (output + 4 * i + 2, up.runPath (x, up.directSections, total));
    }
}

void PolyphaseOversampler::HalfBandStage::processDown (const float* input, float* output,
                                                       int numOutputFrames) noexcept
{
    const int total = (int) down.alpha.size();
    const StereoLanes half = splat (0.5f);
    for (int i = 0; i < numOutputFrames; ++i)
    {
        const StereoLanes direct = down.runPath (loadPair (input + 4 * i), 0, down.directSections);
        const StereoLanes delayedOut = down.runPath (loadPair (input + 4 * i + 2), down.directSections, total);
        storePair (output + 2 * i, (down.delayed + direct) * half);
        down.delayed = delayedOut;
    }
}

PolyphaseOversampler::PolyphaseOversampler()
{
    first.up.design (firstStageDesign.transitionUp, firstStageDesign.stopbandUpDb);
    first.down.design (firstStageDesign.transitionDown, firstStageDesign.stopbandDownDb);
    second.up.design (secondStageDesign.transitionUp, secondStageDesign.stopbandUpDb);
    second.down.design (secondStageDesign.transitionDown, secondStageDesign.stopbandDownDb);

    // The framework derives the latency from the designs' group delay; ask it rather than repeat
    // that derivation, so the reported figure is exactly the framework's.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              false);
    latencySamples = reference.getLatencyInSamples();
}

void PolyphaseOversampler::prepare (int maximumBlockSize)
{
    twiceRate.assign ((size_t) maximumBlockSize * 2 * 2, 0.0f);
    fourTimesRate.assign ((size_t) maximumBlockSize * 4 * 2, 0.0f);
    reset();
}

void PolyphaseOversampler::reset() noexcept
{
    for (auto* cascade : { &first.up, &first.down, &second.up, &second.down })
        cascade->reset();
}

float* PolyphaseOversampler::processUp (const float* hostFrames, int numFrames) noexcept
{
    jassert ((size_t) numFrames * 8 <= fourTimesRate.size());
    first.processUp (hostFrames, twiceRate.data(), numFrames);
    second.processUp (twiceRate.data(), fourTimesRate.data(), numFrames * 2);
    return fourTimesRate.data();
}

void PolyphaseOversampler::processDown (float* hostFrames, int numFrames) noexcept
{
    second.processDown (fourTimesRate.data(), twiceRate.data(), numFrames * 2);
    first.processDown (twiceRate.data(), hostFrames, numFrames);
}
