#include "TubeStage.h"

#include "FastMath.h"

namespace
{
constexpr float warmthRebuildThreshold = 0.002f;
constexpr float dcBlockerHz = 8.0f;
} // namespace

void TubeStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    hostFrames.assign ((size_t) spec.maximumBlockSize * 2, 0.0f);
    oversampler.prepare ((int) spec.maximumBlockSize);
    dcBlocker.setCoefficients (BiquadDesign::highPass (sampleRate * PolyphaseOversampler::factor, dcBlockerHz,
                                                       juce::MathConstants<float>::sqrt2 * 0.5f));
    reset();
    lastWarmth = -1.0f;
}

void TubeStage::reset() noexcept
{
    warmthLowShelf.reset();
    warmthHighShelf.reset();
    dcBlocker.reset();
    oversampler.reset();
}

void TubeStage::rebuildShelves (float warmthAmount) noexcept
{
    lastWarmth = warmthAmount;
    ++shelfRebuilds;
    warmthLowShelf.setCoefficients (
        BiquadDesign::lowShelf (sampleRate, 140.0f, 0.6f, juce::Decibels::decibelsToGain (3.0f * warmthAmount)));
    warmthHighShelf.setCoefficients (
        BiquadDesign::highShelf (sampleRate, 9000.0f, 0.6f, juce::Decibels::decibelsToGain (-warmthAmount)));
}

void TubeStage::setParameters (float warmthAmount, float drive, float biasAmount) noexcept
{
    if (std::abs (warmthAmount - lastWarmth) > warmthRebuildThreshold)
        rebuildShelves (warmthAmount);

    tubePreGain = 1.0f + 0.35f * drive;
    tubeBias = (0.4f + 0.06f * drive) * (0.5f * biasAmount);
    tubeMakeup = (1.0f + 0.025f * drive) * 4.0f / tubePreGain;
    restingOutput = std::tanh (tubeBias);
}

float TubeStage::curve (float x, float preGain, float bias, float t0, float makeup) noexcept
{
    return (FastMath::tanh (0.25f * preGain * x + bias) - t0) * makeup;
}

void TubeStage::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;
    float* frames = hostFrames.data();

    // Shelves at the host rate, interleaving into frames for the packed oversampler. A mono block
    // runs its one channel in both lanes.
    for (int i = 0; i < numSamples; ++i)
    {
        const StereoLanes in = loadFrame (left[i], right != nullptr ? right[i] : left[i]);
        storePair (frames + 2 * i, warmthHighShelf.processFrame (warmthLowShelf.processFrame (in)));
    }

    float* oversampled = oversampler.processUp (frames, numSamples);
    const int numOversampled = numSamples * PolyphaseOversampler::factor;

    const float inputScale = 0.25f * tubePreGain;
    const float bias = tubeBias, t0 = restingOutput, makeup = tubeMakeup;
    for (int i = 0; i < numOversampled * 2; ++i)
        oversampled[i] = (FastMath::tanh (inputScale * oversampled[i] + bias) - t0) * makeup;

    for (int i = 0; i < numOversampled; ++i)
        storePair (oversampled + 2 * i, dcBlocker.processFrame (loadPair (oversampled + 2 * i)));

    oversampler.processDown (frames, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = frames[2 * i];
        if (right != nullptr)
            right[i] = frames[2 * i + 1];
    }
}
