#pragma once

#include "ModeTable.h"
#include "StereoBiquad.h"

#include <juce_dsp/juce_dsp.h>

// The master mode's tone: high-pass, 100 Hz low shelf, presence peak and 10 kHz air shelf.
class ModeEqualiser
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // New coefficients for the row; the filters keep their state, so a mode change does not click.
    void setMode (const ModeSpec& mode) noexcept;

    void process (juce::dsp::AudioBlock<float> block) noexcept;

    // High-pass, low shelf, presence and air designs of a row, in processing order.
    static std::array<BiquadCoefficients, 4> designFor (const ModeSpec& mode, double sampleRate) noexcept;

private:
    double sampleRate = 44100.0;
    StereoBiquad modeHighPass, modeLowShelf, modePresence, modeAir;
};
