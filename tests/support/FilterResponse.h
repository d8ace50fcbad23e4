#pragma once

#include "dsp/BiquadDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>

// Analytic responses, the reference the filter tests measure against.
inline double magnitudeDb (const BiquadCoefficients& c, double frequencyHz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequencyHz / sampleRate);
    const auto z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
