#include "TubeStage.h"

#include "FastMath.h"

namespace
{
constexpr float warmthRebuildThreshold = 0.002f;
constexpr double dcBlockerHz = 8.0;
} // namespace

void TubeStage::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sampleRate = processSpec.sampleRate;
    hostFrames.assign ((size_t) processSpec.maximumBlockSize * 2, 0.0f);
    oversampler.prepare ((int) processSpec.maximumBlockSize);
    dcBlocker.setCoefficients (BiquadDesign::highPass (sampleRate * PolyphaseOversampler::factor, dcBlockerHz,
                                                       juce::MathConstants<double>::sqrt2 * 0.5));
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
        BiquadDesign::lowShelf (sampleRate, 140.0, 0.6, juce::Decibels::decibelsToGain (3.0 * warmthAmount)));
    warmthHighShelf.setCoefficients (
        BiquadDesign::highShelf (sampleRate, 9000.0, 0.6, juce::Decibels::decibelsToGain (-(double) warmthAmount)));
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

    if (! oversampler.hasStandardDesign())
    {
        processWithAnyDesign (left, right, numSamples);
        return;
    }

    // Three passes, each fusing the stages whose recursions can overlap in one loop: shelves and
    // up-sampling, the curve (vectorised), then the DC blocker and down-sampling.
    warmAndUpsample (left, right != nullptr ? right : left, numSamples);
    saturate (numSamples);
    blockAndDownsample (left, right, numSamples);
}

void TubeStage::processGeneric (juce::dsp::AudioBlock<float> block) noexcept
{
    processWithAnyDesign (block.getChannelPointer (0),
                          block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr,
                          (int) block.getNumSamples());
}

void TubeStage::warmAndUpsample (const float* left, const float* right, int numSamples) noexcept
{
    using O = PolyphaseOversampler;
    auto first = oversampler.firstUp;
    auto second = oversampler.secondUp;
    float* out = oversampler.fourTimesRate.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoPair warm =
            warmthHighShelf.processFrame (warmthLowShelf.processFrame (StereoPair { left[i], right[i] }));
        const StereoLanes twice = O::runCascade<O::firstUpDirect, O::firstUpDelayed> (
            onBothPaths ((float) warm[0], (float) warm[1]), first.alpha.data(), first.state.data());
        const StereoLanes a = O::runCascade<O::secondUpDirect, O::secondUpDelayed> (
            __builtin_shufflevector (twice, twice, 0, 1, 0, 1), second.alpha.data(), second.state.data());
        const StereoLanes b = O::runCascade<O::secondUpDirect, O::secondUpDelayed> (
            __builtin_shufflevector (twice, twice, 2, 3, 2, 3), second.alpha.data(), second.state.data());
        storeTwoFrames (out + 8 * i, a);
        storeTwoFrames (out + 8 * i + 4, b);
    }

    oversampler.firstUp.state = first.state;
    oversampler.secondUp.state = second.state;
}

void TubeStage::saturate (int numSamples) noexcept
{
    // Four values per register; the buffer holds 8 floats per host sample, so no remainder.
    float* samples = oversampler.fourTimesRate.data();
    const int count = numSamples * PolyphaseOversampler::factor * 2;
    const float inputScale = 0.25f * tubePreGain;
    const float bias = tubeBias, t0 = restingOutput, makeup = tubeMakeup;
    for (int i = 0; i < count; i += 4)
    {
        StereoLanes x;
        std::memcpy (&x, samples + i, sizeof x);
        x = (FastMath::tanh (inputScale * x + bias) - t0) * makeup;
        std::memcpy (samples + i, &x, sizeof x);
    }
}

void TubeStage::blockAndDownsample (float* left, float* right, int numSamples) noexcept
{
    using O = PolyphaseOversampler;
    auto second = oversampler.secondDown;
    auto first = oversampler.firstDown;
    const float* in = oversampler.fourTimesRate.data();
    const StereoLanes half = splat (0.5f);

    auto block = [this] (StereoLanes twoFrames)
    {
        const StereoPair p = dcBlocker.processFrame (StereoPair { twoFrames[0], twoFrames[1] });
        const StereoPair q = dcBlocker.processFrame (StereoPair { twoFrames[2], twoFrames[3] });
        return StereoLanes { (float) p[0], (float) p[1], (float) q[0], (float) q[1] };
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const StereoLanes y0 = O::runCascade<O::secondDownDirect, O::secondDownDelayed> (
            block (loadTwoFrames (in + 8 * i)), second.alpha.data(), second.state.data());
        const StereoLanes twiceA = (second.held + y0) * half;
        second.held = __builtin_shufflevector (y0, y0, 2, 3, 2, 3);

        const StereoLanes y1 = O::runCascade<O::secondDownDirect, O::secondDownDelayed> (
            block (loadTwoFrames (in + 8 * i + 4)), second.alpha.data(), second.state.data());
        const StereoLanes twiceB = (second.held + y1) * half;
        second.held = __builtin_shufflevector (y1, y1, 2, 3, 2, 3);

        const StereoLanes y = O::runCascade<O::firstDownDirect, O::firstDownDelayed> (
            __builtin_shufflevector (twiceA, twiceB, 0, 1, 4, 5), first.alpha.data(), first.state.data());
        const StereoLanes host = (first.held + y) * half;
        first.held = __builtin_shufflevector (y, y, 2, 3, 2, 3);

        left[i] = host[0];
        if (right != nullptr)
            right[i] = host[1];
    }

    oversampler.secondDown.state = second.state;
    oversampler.secondDown.held = second.held;
    oversampler.firstDown.state = first.state;
    oversampler.firstDown.held = first.held;
}

void TubeStage::processWithAnyDesign (float* left, float* right, int numSamples) noexcept
{
    float* frames = hostFrames.data();
    for (int i = 0; i < numSamples; ++i)
    {
        const StereoPair in { left[i], right != nullptr ? right[i] : left[i] };
        const StereoPair out = warmthHighShelf.processFrame (warmthLowShelf.processFrame (in));
        frames[2 * i] = (float) out[0];
        frames[2 * i + 1] = (float) out[1];
    }

    float* oversampled = oversampler.processUp (frames, numSamples);
    saturate (numSamples);
    for (int i = 0; i < numSamples * PolyphaseOversampler::factor; ++i)
        dcBlocker.processInPlace (oversampled[2 * i], oversampled[2 * i + 1]);
    oversampler.processDown (frames, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = frames[2 * i];
        if (right != nullptr)
            right[i] = frames[2 * i + 1];
    }
}
