#include "ModeEqualiser.h"

void ModeEqualiser::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    reset();
}

void ModeEqualiser::reset() noexcept
{
    for (auto* filter : { &modeHighPass, &modeLowShelf, &modePresence, &modeAir })
        filter->reset();
}

void ModeEqualiser::setMode (const ModeSpec& mode) noexcept
{
    using juce::Decibels;
    modeHighPass.setCoefficients (BiquadDesign::highPass (sampleRate, mode.highPassHz, 0.707f));
    modeLowShelf.setCoefficients (
        BiquadDesign::lowShelf (sampleRate, 100.0f, 0.7f, Decibels::decibelsToGain (mode.lowShelfDb)));
    modePresence.setCoefficients (BiquadDesign::peak (sampleRate, mode.presenceHz, mode.presenceQ,
                                                      Decibels::decibelsToGain (mode.presenceDb)));
    modeAir.setCoefficients (BiquadDesign::highShelf (sampleRate, 10000.0f, 0.7f, Decibels::decibelsToGain (mode.airDb)));
}

void ModeEqualiser::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    // All four filters per sample: their recurrences overlap instead of running one after another.
    for (size_t i = 0; i < numSamples; ++i)
    {
        StereoLanes x = loadFrame (left[i], right != nullptr ? right[i] : left[i]);
        x = modeAir.processFrame (modePresence.processFrame (modeLowShelf.processFrame (modeHighPass.processFrame (x))));
        left[i] = x[0];
        if (right != nullptr)
            right[i] = x[1];
    }
}
