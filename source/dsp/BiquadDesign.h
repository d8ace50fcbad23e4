#pragma once

#include <array>

// Normalised second-order coefficients (a0 = 1). Designed and applied in double precision: in
// single precision the poles of a low corner at a high rate (the 8 Hz blocker at four times
// 48 kHz, a 20 Hz high-pass at 192 kHz) quantise onto or outside the unit circle.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // From (b0, b1, b2, a0, a1, a2), divided by a0.
    static BiquadCoefficients fromRaw (const std::array<double, 6>& raw) noexcept;
    static BiquadCoefficients gain (double factor) noexcept { return { factor, 0.0, 0.0, 0.0, 0.0 }; }
};

// The framework's standard designs, computed without allocating so that the audio thread may
// rebuild them. A corner at or beyond 0.49 of the sample rate cannot be realised (at 8 kHz a
// 10 kHz shelf would fold into a wrong filter); such a filter takes its in-band limit instead:
// a high-pass passes nothing, a low shelf is its gain, high shelves and peaks pass unchanged.
namespace BiquadDesign
{
bool isRealisable (double frequencyHz, double sampleRate) noexcept;

BiquadCoefficients highPass (double sampleRate, double frequencyHz, double q) noexcept;
BiquadCoefficients lowShelf (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept;
BiquadCoefficients highShelf (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept;
BiquadCoefficients peak (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept;
} // namespace BiquadDesign
