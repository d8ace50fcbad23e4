#include "TruePeakMeter.h"

namespace render
{
namespace
{
// Frames interpolated per step; the scratch after the history holds this many.
constexpr int framesPerStep = 4096;

int factorFor (double sampleRate) noexcept
{
    return sampleRate < 96000.0 ? 4 : sampleRate < 192000.0 ? 2 : 1;
}

// Coefficient j of the interpolator at this factor: a sinc whose zeros fall on the input samples,
// under a Hann window that spans the design's 49 taps. Whole-sample offsets are exact zeros, so the
// phase that lands on the samples passes them unchanged.
double designCoefficient (int j, int factor) noexcept
{
    constexpr int taps = 49, middle = taps / 2;
    const int offset = j - middle;
    if (offset % factor == 0)
        return offset == 0 ? 1.0 : 0.0;
    const auto x = juce::MathConstants<double>::pi * offset / factor;
    const auto window = 0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * j / (taps - 1)));
    return std::sin (x) / x * window;
}

template <typename Phases>
Phases largerMagnitude (Phases peak, Phases value) noexcept
{
    const Phases magnitude = value < 0.0f ? -value : value;
    return magnitude > peak ? magnitude : peak;
}

// Output i interpolates between input samples[i + taps - 1] (the newest) and the taps - 1 before it.
template <int taps, typename Phases>
Phases interpolatedPeak (const Phases* coefficients, const float* samples, int numFrames, Phases peak) noexcept
{
    // Four outputs at a time, so that four independent sums keep the adder busy rather than one
    // long chain of dependent additions.
    int i = 0;
    for (; i + 4 <= numFrames; i += 4)
    {
        const float* newest = samples + i + taps - 1;
        Phases a = coefficients[0] * newest[0], b = coefficients[0] * newest[1];
        Phases c = coefficients[0] * newest[2], d = coefficients[0] * newest[3];
        for (int k = 1; k < taps; ++k)
        {
            a += coefficients[k] * newest[-k];
            b += coefficients[k] * newest[1 - k];
            c += coefficients[k] * newest[2 - k];
            d += coefficients[k] * newest[3 - k];
        }
        peak = largerMagnitude (largerMagnitude (peak, a), b);
        peak = largerMagnitude (largerMagnitude (peak, c), d);
    }
    for (; i < numFrames; ++i)
    {
        const float* newest = samples + i + taps - 1;
        Phases sum = coefficients[0] * newest[0];
        for (int k = 1; k < taps; ++k)
            sum += coefficients[k] * newest[-k];
        peak = largerMagnitude (peak, sum);
    }
    return peak;
}
} // namespace

TruePeakMeter::TruePeakMeter (int numChannels, double sampleRate)
    : channels (numChannels)
    , factor (factorFor (sampleRate))
    , taps (factor == 1 ? 1 : (designTaps + factor - 1) / factor)
{
    coefficients.assign ((size_t) taps, Phases {});
    for (int k = 0; k < taps; ++k)
        for (int phase = 0; phase < factor; ++phase)
            if (const int j = k * factor + phase; j < designTaps)
                coefficients[(size_t) k][phase] = (float) (factor == 1 ? 1.0 : designCoefficient (j, factor));

    history.assign ((size_t) channels, std::vector<float> ((size_t) (taps - 1 + framesPerStep), 0.0f));
    peaks.assign ((size_t) channels, Phases {});
}

void TruePeakMeter::add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int done = 0; done < numFrames; done += framesPerStep)
            addChannel (ch, buffer.getReadPointer (ch, startFrame + done),
                        juce::jmin (framesPerStep, numFrames - done));
}

void TruePeakMeter::addChannel (int channel, const float* samples, int numFrames) noexcept
{
    auto& line = history[(size_t) channel];
    auto& peak = peaks[(size_t) channel];
    const int kept = taps - 1;
    std::copy (samples, samples + numFrames, line.begin() + kept);

    // Lane 0 of the sample peak is the input itself, read straight from the samples, so that the
    // last samples count before the interpolator's delay has passed them.
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numFrames);
    const auto sampleMagnitude = juce::jmax (-range.getStart(), range.getEnd());
    peak[0] = juce::jmax (peak[0], sampleMagnitude);

    switch (taps)
    {
        case 13:
            peak = interpolatedPeak<13> (coefficients.data(), line.data(), numFrames, peak);
            break;
        case 25:
            peak = interpolatedPeak<25> (coefficients.data(), line.data(), numFrames, peak);
            break;
        default:
            break; // no oversampling: the sample peak is the true peak
    }
    std::copy (line.begin() + numFrames, line.begin() + numFrames + kept, line.begin());
}

double TruePeakMeter::truePeak() const noexcept
{
    float largest = 0.0f;
    for (const auto& p : peaks)
        for (int phase = 0; phase < 4; ++phase)
            largest = juce::jmax (largest, p[phase]);
    return largest;
}

double TruePeakMeter::samplePeak() const noexcept
{
    float largest = 0.0f;
    for (const auto& p : peaks)
        largest = juce::jmax (largest, p[0]);
    return largest;
}
} // namespace render
