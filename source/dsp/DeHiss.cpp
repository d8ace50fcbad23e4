#include "DeHiss.h"

namespace
{
constexpr float splitHz = 6500.0f;
constexpr float rebuildThreshold = 0.002f;
constexpr float noHissMeasured = 0.999f;
} // namespace

void DeHiss::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sampleRate = processSpec.sampleRate;
    const juce::dsp::ProcessSpec stereo { processSpec.sampleRate, processSpec.maximumBlockSize, 2 };

    // Below about 13 kHz the split point lies beyond Nyquist: there is no upper band to treat.
    splitRealisable = BiquadDesign::isRealisable (splitHz, sampleRate);
    splitLow.prepare (stereo);
    splitHigh.prepare (stereo);
    splitLow.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    splitHigh.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    if (splitRealisable)
    {
        splitLow.setCutoffFrequency (splitHz);
        splitHigh.setCutoffFrequency (splitHz);
    }

    attack = (float) std::exp (-1.0 / (0.005 * sampleRate));
    release = (float) std::exp (-1.0 / (0.2 * sampleRate));
    reset();
    lastDehiss = -1.0f;
}

void DeHiss::reset() noexcept
{
    splitLow.reset();
    splitHigh.reset();
    dehissShelf.reset();
    dehissEnv[0] = dehissEnv[1] = 0.0f;
}

void DeHiss::setAmount (float a) noexcept
{
    if (std::abs (a - lastDehiss) <= rebuildThreshold)
        return;
    lastDehiss = a;
    dehissShelf.setCoefficients (
        BiquadDesign::highShelf (sampleRate, 10000.0, 0.7, juce::Decibels::decibelsToGain (-(double) a)));
}

DeHiss::Expander DeHiss::expanderFor (float amount, bool autoApplied, float measuredHissFloor) noexcept
{
    Expander e;
    e.floorGain = std::pow (10.0f, -9.0f * amount / 20.0f);
    if (! autoApplied)
    {
        e.active = true;
        e.threshold = std::pow (10.0f, (12.0f * amount - 66.0f) / 20.0f);
    }
    else if (measuredHissFloor < noHissMeasured)
    {
        e.active = true;
        e.threshold = 2.0f * measuredHissFloor;
    }
    return e;
}

void DeHiss::process (juce::dsp::AudioBlock<float> block, float amount, bool autoApplied,
                      float measuredHissFloor) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    if (splitRealisable)
    {
        const auto expander = expanderFor (amount, autoApplied, measuredHissFloor);

        // The two Linkwitz-Riley halves sum to an all-pass: with the expander open the split is
        // transparent in magnitude.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* samples = block.getChannelPointer ((size_t) ch);
            float e = dehissEnv[ch];
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                const float high = splitHigh.processSample (ch, x);
                const float low = splitLow.processSample (ch, x);

                const float level = std::abs (high);
                const float coefficient = level > e ? attack : release;
                e = coefficient * e + (1.0f - coefficient) * level;

                samples[i] = low + expander.gainFor (e) * high;
            }
            dehissEnv[ch] = e;
        }
    }

    float* left = block.getChannelPointer (0);
    dehissShelf.process (left, numChannels > 1 ? block.getChannelPointer (1) : nullptr, numSamples);
}
