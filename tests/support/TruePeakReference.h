#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The independent reference for true peaks: libebur128's BS.1770 measurement (4x oversampling
// below 96 kHz, 2x below 192 kHz, sample peaks above).
namespace reference
{
// The largest true peak over the channels of `buffer` from `startSample` on, linear.
double truePeak (const juce::AudioBuffer<float>& buffer, double sampleRate, int startSample = 0);

// The same in dBTP.
double truePeakDb (const juce::AudioBuffer<float>& buffer, double sampleRate, int startSample = 0);
} // namespace reference
