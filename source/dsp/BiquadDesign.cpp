#include "BiquadDesign.h"

#include <juce_dsp/juce_dsp.h>

BiquadCoefficients BiquadCoefficients::fromRaw (const std::array<float, 6>& raw) noexcept
{
    const float a0 = raw[3];
    const float a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    return { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };
}

namespace BiquadDesign
{
namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
constexpr double maximumCornerRatio = 0.49;
} // namespace

bool isRealisable (double frequencyHz, double sampleRate) noexcept
{
    return frequencyHz > 0.0 && frequencyHz < maximumCornerRatio * sampleRate;
}

BiquadCoefficients highPass (double sampleRate, float frequencyHz, float q) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return BiquadCoefficients::gain (0.0f);
    return BiquadCoefficients::fromRaw (Designs::makeHighPass (sampleRate, frequencyHz, q));
}

BiquadCoefficients lowShelf (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return BiquadCoefficients::gain (gainFactor);
    return BiquadCoefficients::fromRaw (Designs::makeLowShelf (sampleRate, frequencyHz, q, gainFactor));
}

BiquadCoefficients highShelf (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return {};
    return BiquadCoefficients::fromRaw (Designs::makeHighShelf (sampleRate, frequencyHz, q, gainFactor));
}

BiquadCoefficients peak (double sampleRate, float frequencyHz, float q, float gainFactor) noexcept
{
    if (! isRealisable (frequencyHz, sampleRate))
        return {};
    return BiquadCoefficients::fromRaw (Designs::makePeakFilter (sampleRate, frequencyHz, q, gainFactor));
}
} // namespace BiquadDesign
