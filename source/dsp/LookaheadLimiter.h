#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

// Keeps sample peaks at or below the ceiling by looking 3 ms ahead: the audio is delayed by K
// samples while the gain needed by each incoming sample enters a sliding minimum over K + 1
// samples, an instant-attack, adaptive-release smoother and a K-sample moving average. A peak
// that enters at t leaves at t + K with every gain in the average already low enough for it.
class LookaheadLimiter
{
public:
    // K for a sample rate: 3 ms, and 8 below 3 kHz.
    static int lookaheadFor (double sampleRate) noexcept;

    void prepare (const juce::dsp::ProcessSpec& processSpec);
    void reset() noexcept;

    // Ceiling of a mode, in dBFS, lowered by the 0.5 dB safety margin.
    void setCeilingDb (float ceilingDb) noexcept;

    // With `engaged` false the detector keeps tracking and the audio still passes the delay line,
    // but no gain is applied: the output keeps its timing, and switching on is seamless. Returns the
    // smallest gain applied in the block (1 when none was).
    float process (juce::dsp::AudioBlock<float> block, bool engaged) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    float getCeiling() const noexcept { return ceiling; }
    float getRelease() const noexcept { return release; }
    float getFastRelease() const noexcept { return fastRelease; }
    float getSlowRelease() const noexcept { return slowRelease; }

private:
    float pushRequiredGain (float required) noexcept;

    juce::AudioBuffer<float> delay;
    int writePos = 0;
    int lookahead = 144;
    std::vector<float> ring;
    double ringSum = 0.0; // double: a float running sum drifts over hours of limiting
    int ringPos = 0;
    std::vector<float> minValues;
    std::vector<std::int64_t> minTimes;
    int head = 0;
    int tail = 0;
    int capacity = 0;
    std::int64_t sampleCount = 0;
    float ceiling = 1.0f;
    float gain = 1.0f;
    float slowRelease = 0.999f;
    float fastRelease = 0.999f;
    float release = 0.999f;
    int limitingRun = 0;
};
