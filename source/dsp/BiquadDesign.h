#pragma once

#include <array>

// Normalised second-order coefficients (a0 = 1), as the framework's IIR filters hold them.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // From (b0, b1, b2, a0, a1, a2), divided by a0 exactly as juce::dsp::IIR::Coefficients does.
    static BiquadCoefficients fromRaw (const std::array<float, 6>& raw) noexcept;
    static BiquadCoefficients gain (float factor) noexcept { return { factor, 0.0f, 0.0f, 0.0f, 0.0f }; }
};

// The framework's standard designs, computed without allocating so that the audio thread may
// rebuild them. A corner at or beyond 0.49 of the sample rate cannot be realised (at 8 kHz a
// 10 kHz shelf would fold into a wrong filter); such a filter takes its in-band limit instead:
// a high-pass passes nothing, a low shelf is its gain, high shelves and peaks pass unchanged.
namespace BiquadDesign
{
bool isRealisable (double frequencyHz, double sampleRate) noexcept;

BiquadCoefficients highPass (double sampleRate, float frequencyHz, float q) noexcept;
BiquadCoefficients lowShelf (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept;
BiquadCoefficients highShelf (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept;
BiquadCoefficients peak (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept;
} // namespace BiquadDesign
