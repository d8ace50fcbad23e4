#pragma once

#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// Steady tones through a whole processor, measured over whole periods once the chain has settled,
// and the framework's own filter designs as the reference the mode equaliser is held to.
namespace probe
{
inline constexpr double fs = 48000.0;
inline constexpr int blockSize = 512;

// The nearest frequency with a whole number of samples per period, so that a level is measured
// over whole periods exactly.
inline double wholePeriodHz (double hz)
{
    return fs / std::round (fs / hz);
}

// The neutral tube: no drive, warmth or bias, so a quiet tone passes it at unity gain.
inline void neutralTube (juce::AudioProcessor& processor)
{
    harness::setParameter (processor, "drive", 0.0f);
    harness::setParameter (processor, "warmth", 0.0f);
    harness::setParameter (processor, "bias", 0.0f);
}

struct Tone
{
    double hz;
    double amplitude;
    bool outOfPhase = false; // right = -left
};

// Plays `tone` for `settleSeconds` plus `measureSeconds` and returns the output's RMS over whole
// periods of the last part, left channel, in dB relative to the input's RMS.
inline double gainDb (juce::AudioProcessor& processor, const Tone& tone, double settleSeconds = 0.5,
                      double measureSeconds = 0.25)
{
    const int period = juce::roundToInt (fs / tone.hz);
    const int measured = period * juce::jmax (1, juce::roundToInt (measureSeconds * fs / period));
    const int settle = (int) (settleSeconds * fs);
    auto buffer = signals::sine (2, settle + measured, fs, fs / period, (float) tone.amplitude);
    if (tone.outOfPhase)
        buffer.applyGain (1, 0, buffer.getNumSamples(), -1.0f);
    harness::processInBlocks (processor, buffer, { blockSize });
    return signals::rmsDb (buffer, 0, settle, measured) - 20.0 * std::log10 (tone.amplitude / std::sqrt (2.0));
}

inline double magnitudeDb (const juce::dsp::IIR::Coefficients<double>::Ptr& c, double hz)
{
    return 20.0 * std::log10 (c->getMagnitudeForFrequency (hz, fs));
}

inline double gainFactor (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

// The fundamental's gain through the tube's curve with no drive or bias, 4 tanh (x / 4), for a
// sine of peak `amplitude`: its first Fourier coefficient, by numerical integration.
inline double neutralTubeGainDb (double amplitude)
{
    constexpr int steps = 4096;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * (i + 0.5) / steps;
        sum += 4.0 * std::tanh (amplitude * std::sin (phase) / 4.0) * std::sin (phase);
    }
    return 20.0 * std::log10 (2.0 * sum / steps / amplitude);
}

// A stereo-linked RMS compressor's static gain change (dB) for a mean square `overDb` above its
// threshold: a 4 dB soft knee, then 1 / ratio - 1 dB per dB.
inline double compressorChangeDb (double overDb, double ratio)
{
    const double slope = 1.0 / ratio - 1.0;
    if (overDb >= 2.0)
        return slope * overDb;
    if (overDb <= -2.0)
        return 0.0;
    return slope * (overDb + 2.0) * (overDb + 2.0) / 8.0;
}
} // namespace probe
