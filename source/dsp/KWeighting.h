#pragma once

#include "BiquadDesign.h"

#include <array>

// The BS.1770 K-weighting pre-filter (a +4 dB high shelf) and RLB high-pass, designed for any
// sample rate from their analogue prototypes rather than taken from the 48 kHz tables.
namespace KWeighting
{
BiquadCoefficients shelf (double sampleRate) noexcept;
BiquadCoefficients highPass (double sampleRate) noexcept;
} // namespace KWeighting

// Integrated loudness from a histogram of 400 ms block loudnesses: bin i counts blocks between
// -80 + 0.5 i and -80 + 0.5 (i + 1) LUFS, each standing for its lower edge. Absolute gate at
// -70 LUFS, relative gate 10 LU below the absolutely gated mean.
class LoudnessHistogram
{
public:
    static constexpr int numBins = 160;

    void clear() noexcept { counts.fill (0); }
    void addBlock (double blockLoudness) noexcept;
    double integratedLoudness() const noexcept;

    static int binFor (double blockLoudness) noexcept;
    const std::array<int, numBins>& getCounts() const noexcept { return counts; }

private:
    std::array<int, numBins> counts {};
};
