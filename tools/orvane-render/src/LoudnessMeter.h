#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
// Loudness and peaks of a whole file by EBU R 128 / ITU-R BS.1770 (libebur128). Values are dB;
// -inf where there is nothing to measure (silence, or less than one 400 ms block of audio).
struct LoudnessStats
{
    double integratedLufs = -HUGE_VAL;
    double loudnessRangeLu = 0.0;
    double truePeakDbtp = -HUGE_VAL;
    double samplePeakDbfs = -HUGE_VAL;
};

// A mono file counts twice, as it sounds from a pair of speakers; the processor's own loudness
// analysis counts it the same way, so the report and the analysis aim at the same figure.
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int startFrame, int numFrames);
    LoudnessStats measure() const;

    // Loudness of the last `milliseconds` of audio added (up to 3000 ms): a short-term reading.
    double recentLufs (unsigned long milliseconds) const;

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

private:
    struct State; // libebur128's, which cannot be declared ahead
    std::unique_ptr<State> state;
    int channels;
    std::vector<float> interleaved;
};
} // namespace render
