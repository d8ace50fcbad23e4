#include "BiquadDesign.h"

#include <juce_dsp/juce_dsp.h>

BiquadCoefficients BiquadCoefficients::fromRaw (const std::array<double, 6>& raw) noexcept
{
    const double a0 = raw[3];
    const double a0Inv = a0 != 0.0 ? 1.0 / a0 : 0.0;
    return { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };
}

namespace BiquadDesign
{
namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<double>;
constexpr double maximumCornerRatio = 0.49;
} // namespace

bool isRealisable (double frequencyHz, double sampleRate) noexcept
{
    return frequencyHz > 0.0 && frequencyHz < maximumCornerRatio * sampleRate;
}

BiquadCoefficients highPass (double sampleRate, double frequencyHz, double q) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return BiquadCoefficients::gain (0.0);
    return BiquadCoefficients::fromRaw (Designs::makeHighPass (sampleRate, frequencyHz, q));
}

BiquadCoefficients lowShelf (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return BiquadCoefficients::gain (gainFactor);
    return BiquadCoefficients::fromRaw (Designs::makeLowShelf (sampleRate, frequencyHz, q, gainFactor));
}

BiquadCoefficients highShelf (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return {};
    return BiquadCoefficients::fromRaw (Designs::makeHighShelf (sampleRate, frequencyHz, q, gainFactor));
}

BiquadCoefficients peak (double sampleRate, double frequencyHz, double q, double gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return {};
    return BiquadCoefficients::fromRaw (Designs::makePeakFilter (sampleRate, frequencyHz, q, gainFactor));
}
} // namespace BiquadDesign
