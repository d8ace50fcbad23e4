#include "GlueCompressor.h"

#include "FastMath.h"

namespace
{
constexpr float kneeHalfWidthDb = 2.0f;
}

void GlueCompressor::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const auto fs = processSpec.sampleRate;
    glue.detectorCoeff = (float) std::exp (-1.0 / (0.03 * fs));
    glue.attackCoeff = (float) std::exp (-1.0 / (0.015 * fs));
    glue.releaseCoeff = (float) std::exp (-1.0 / (0.16 * fs));
    scratch.assign ((size_t) processSpec.maximumBlockSize + 4, 0.0f);
    reset();
}

void GlueCompressor::reset() noexcept
{
    glue.envelope = 0.0f;
    glue.gain = 1.0f;
}

void GlueCompressor::setThreshold (float thresholdDb, float ratio) noexcept
{
    glue.thresholdDb = thresholdDb;
    glue.ratio = ratio;
}

float GlueCompressor::gainChangeDb (float overDb, float ratio) noexcept
{
    const float slope = 1.0f / ratio - 1.0f;
    if (overDb > kneeHalfWidthDb)
        return slope * overDb;
    if (overDb > -kneeHalfWidthDb)
        return slope * (overDb + kneeHalfWidthDb) * (overDb + kneeHalfWidthDb) / (4.0f * kneeHalfWidthDb);
    return 0.0f;
}

float GlueCompressor::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    jassert ((size_t) numSamples + 4 <= scratch.size());
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : left;
    float* work = scratch.data();

    // Mean-square detector.
    float envelope = glue.envelope;
    const float detector = glue.detectorCoeff;
    for (int i = 0; i < numSamples; ++i)
    {
        envelope = detector * envelope + (1.0f - detector) * (0.5f * (left[i] * left[i] + right[i] * right[i]));
        work[i] = envelope;
    }
    glue.envelope = envelope;

    // Static curve, four samples per step: level in dB, knee, back to a linear target gain.
    const float slope = 1.0f / glue.ratio - 1.0f;
    const StereoLanes threshold = splat (glue.thresholdDb);
    constexpr float powerToDb = 10.0f / 2.302585092994046f;
    constexpr float dbToNeper = 2.302585092994046f / 20.0f;
    for (int i = 0; i < numSamples; i += 4)
    {
        StereoLanes ms;
        std::memcpy (&ms, work + i, sizeof ms);
        const StereoLanes over = powerToDb * FastMath::log (ms + 1.0e-12f) - threshold;
        const StereoLanes inKnee = over + kneeHalfWidthDb;
        const StereoLanes changeDb = over > kneeHalfWidthDb    ? slope * over
                                     : over > -kneeHalfWidthDb ? slope * inKnee * inKnee / (4.0f * kneeHalfWidthDb)
                                                               : StereoLanes {};
        const StereoLanes target = FastMath::exp (dbToNeper * changeDb);
        std::memcpy (work + i, &target, sizeof target);
    }

    // Gain smoothing, applied to both channels.
    float gain = glue.gain, smallestGain = 1.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float target = work[i];
        const float c = gain <= target ? glue.releaseCoeff : glue.attackCoeff;
        gain = c * gain + (1.0f - c) * target;
        smallestGain = juce::jmin (smallestGain, gain);
        left[i] *= gain;
        if (right != left)
            right[i] *= gain;
    }
    glue.gain = gain;
    return smallestGain;
}
