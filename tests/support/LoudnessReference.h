#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The independent reference for loudness and true peak: libebur128, fed the whole buffer at once.
// A one-channel buffer counts as dual mono (the same signal in both channels), as our meters count it.
namespace reference
{
struct Measurement
{
    double integratedLufs = 0.0;
    double shortTermLufs = 0.0; // the last three seconds of the buffer
    double truePeakDb = 0.0;    // the largest over all channels
};

Measurement measure (const juce::AudioBuffer<float>& buffer, double sampleRate);

double integratedLufs (const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace reference
