#include "ModeEqualiser.h"

void ModeEqualiser::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sampleRate = processSpec.sampleRate;
    reset();
}

void ModeEqualiser::reset() noexcept
{
    for (auto* filter : { &modeHighPass, &modeLowShelf, &modePresence, &modeAir })
        filter->reset();
}

std::array<BiquadCoefficients, 4> ModeEqualiser::designFor (const ModeSpec& mode, double fs) noexcept
{
    using juce::Decibels;
    return { BiquadDesign::highPass (fs, mode.highPassHz, 0.707),
             BiquadDesign::lowShelf (fs, 100.0, 0.7, Decibels::decibelsToGain ((double) mode.lowShelfDb)),
             BiquadDesign::peak (fs, mode.presenceHz, mode.presenceQ,
                                 Decibels::decibelsToGain ((double) mode.presenceDb)),
             BiquadDesign::highShelf (fs, 10000.0, 0.7, Decibels::decibelsToGain ((double) mode.airDb)) };
}

void ModeEqualiser::setMode (const ModeSpec& mode) noexcept
{
    const auto designs = designFor (mode, sampleRate);
    modeHighPass.setCoefficients (designs[0]);
    modeLowShelf.setCoefficients (designs[1]);
    modePresence.setCoefficients (designs[2]);
    modeAir.setCoefficients (designs[3]);
}

void ModeEqualiser::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    // All four filters per sample: their recurrences overlap instead of running one after another.
    for (size_t i = 0; i < numSamples; ++i)
    {
        StereoPair x { left[i], right != nullptr ? right[i] : left[i] };
        x = modeAir.processFrame (
            modePresence.processFrame (modeLowShelf.processFrame (modeHighPass.processFrame (x))));
        left[i] = (float) x[0];
        if (right != nullptr)
            right[i] = (float) x[1];
    }
}
