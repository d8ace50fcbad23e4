#pragma once

#include "Biquad.h"

#include <juce_dsp/juce_dsp.h>

// Restores punch: a fast and a slow follower track the 150 Hz high-passed mid signal; while the
// fast one runs ahead (an attack) the gain rises by up to 120 % of the amount, while it falls
// behind (a decay) the gain dips slightly. One gain for both channels.
class Revive
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // r is the amount, 0..1.
    void process (juce::dsp::AudioBlock<float> block, float r) noexcept;

    // Target gain for fast and slow envelopes (pure, for tests), clamped to 0.5..2.2.
    static float targetGain (float fast, float slow, float r) noexcept;

    float getGain() const noexcept { return reviveGain; }

private:
    struct Follower
    {
        float attack = 0.0f, release = 0.0f;
    };

    Biquad reviveDetector;
    float reviveEnv[2] {}; // fast, slow
    float reviveGain = 1.0f;
    float smoothing = 0.0f;
    Follower fast, slow;
};
