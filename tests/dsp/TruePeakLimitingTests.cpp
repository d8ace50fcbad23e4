#include "ModeTable.h"
#include "dsp/LookaheadLimiter.h"
#include "support/Signals.h"
#include "support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <functional>

// The limiter in true-peak mode, judged by libebur128's true-peak measurement of its output.
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr int blockSize = 512;

// How far the clamp may cut: float rounding of the average of gains, an ulp or two.
constexpr float roundingTolerance = 2.5e-7f;

void run (LookaheadLimiter& limiter, juce::AudioBuffer<float>& buffer, bool engaged = true)
{
    juce::dsp::AudioBlock<float> block (buffer);
    for (size_t start = 0; start < block.getNumSamples(); start += blockSize)
        limiter.process (block.getSubBlock (start, juce::jmin ((size_t) blockSize, block.getNumSamples() - start)),
                         engaged);
}

// Silence, a 50 ms burst, a quiet stretch, half a second loud, silence: the attack from nothing,
// the fast and the slow release.
juce::AudioBuffer<float> inBursts (juce::AudioBuffer<float> buffer, double fs)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / fs;
        const float gain = t < 0.1 ? 0.0f : t < 0.15 ? 1.0f : t < 0.35 ? 0.1f : t < 0.85 ? 1.0f : 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, buffer.getSample (ch, i) * gain);
    }
    return buffer;
}

struct OverCase
{
    const char* name;
    double sampleRate;
    // A signal at full scale.
    std::function<juce::AudioBuffer<float> (double fs)> make;
    // Program material, dense enough that its loudest true peaks land on the ceiling.
    bool dense = false;
};

void PrintTo (const OverCase& c, std::ostream* os)
{
    *os << c.name;
}

class TruePeakLimiting : public ::testing::TestWithParam<OverCase>
{
};

// Every ceiling the modes use, the input 2 dB and 12 dB over it. Measured: the output's true peak
// sits 0.09 to 0.16 dB under the ceiling (the margin is 0.1 dB); at 192 kHz libebur128 reads the
// samples only, so the worst cases read lower there.
TEST_P (TruePeakLimiting, TruePeakNeverExceedsTheCeilingAndTheClampStaysIdle)
{
    const auto& c = GetParam();
    const auto source = c.make (c.sampleRate);
    for (const float ceilingDb : { -0.3f, -0.5f, -1.0f })
        for (const float overDb : { 2.0f, 12.0f })
        {
            LookaheadLimiter limiter;
            limiter.prepare ({ c.sampleRate, (juce::uint32) blockSize, 2 });
            limiter.setTruePeak (true);
            limiter.setCeilingDb (ceilingDb);
            auto buffer = source;
            buffer.applyGain (juce::Decibels::decibelsToGain (ceilingDb + overDb));
            run (limiter, buffer);

            const double truePeakDb = reference::truePeakDb (buffer, c.sampleRate);
            EXPECT_LE (truePeakDb, ceilingDb) << c.name << ", ceiling " << ceilingDb << ", " << overDb << " dB over";
            if (c.dense)
            {
                EXPECT_GE (truePeakDb, ceilingDb - 0.3)
                    << c.name << ", ceiling " << ceilingDb << ", " << overDb << " dB over";
            }
            EXPECT_LE (limiter.getLargestClampedPeak(), limiter.getCeiling() * (1.0f + roundingTolerance)) << c.name;
        }
}

INSTANTIATE_TEST_SUITE_P (
    WorstCasesAndProgram, TruePeakLimiting,
    ::testing::Values (
        OverCase { "quarterRateSineAt45Degrees44k", 44100.0,
                   [] (double fs) { return signals::sine (2, (int) fs / 2, fs, fs / 4, 1.0f, pi / 4); } },
        OverCase { "quarterRateSineAt45DegreesInBursts48k", 48000.0,
                   [] (double fs) { return inBursts (signals::sine (2, (int) fs, fs, fs / 4, 1.0f, pi / 4), fs); } },
        OverCase { "quarterRateSineAt45Degrees8k", 8000.0,
                   [] (double fs) { return signals::sine (2, (int) fs, fs, fs / 4, 1.0f, pi / 4); } },
        OverCase { "quarterRateSineAt45Degrees96k", 96000.0,
                   [] (double fs) { return signals::sine (2, (int) fs / 2, fs, fs / 4, 1.0f, pi / 4); } },
        // The smallest lookahead, 8 samples, leaves the true-peak window 3.
        OverCase { "quarterRateSineAt45DegreesInBursts2k", 2000.0,
                   [] (double fs) { return inBursts (signals::sine (2, (int) fs, fs, fs / 4, 1.0f, pi / 4), fs); } },
        OverCase { "clippedTone1kHz44k", 44100.0,
                   [] (double fs) { return signals::clippedSine (2, (int) fs / 2, fs, 997.0, 3.0f, 1.0f); } },
        OverCase { "clippedTone5kHzInBursts48k", 48000.0,
                   [] (double fs)
                   { return inBursts (signals::clippedSine (2, (int) fs, fs, 5001.0, 3.0f, 1.0f), fs); } },
        OverCase { "clippedToneNearQuarterRate44k", 44100.0,
                   [] (double fs) { return signals::clippedSine (2, (int) fs / 2, fs, 0.2497 * fs, 3.0f, 1.0f); } },
        OverCase { "clippedTone5kHzInBursts192k", 192000.0,
                   [] (double fs)
                   { return inBursts (signals::clippedSine (2, (int) fs, fs, 5001.0, 3.0f, 1.0f), fs); } },
        OverCase { "whiteNoise96k", 96000.0, [] (double fs) { return signals::noise (2, (int) fs / 2, 1.0f, 3); } },
        OverCase { "denseMix44k", 44100.0, [] (double fs) { return signals::denseMix (2 * (int) fs, fs, 1.0f, 7); },
                   true },
        OverCase { "denseMix48k", 48000.0, [] (double fs) { return signals::denseMix (2 * (int) fs, fs, 1.0f, 9); },
                   true },
        OverCase { "denseMix96k", 96000.0, [] (double fs) { return signals::denseMix (2 * (int) fs, fs, 1.0f, 7); },
                   true },
        OverCase { "denseMix8k", 8000.0, [] (double fs) { return signals::denseMix (2 * (int) fs, fs, 1.0f, 7); },
                   true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (TruePeakLimiter, CeilingIsTheModeCeilingLessATenthOfADecibel)
{
    LookaheadLimiter limiter;
    limiter.prepare ({ 48000.0, 512, 2 });
    limiter.setTruePeak (true);
    for (const auto& mode : kModes)
    {
        limiter.setCeilingDb (mode.ceilingDb);
        EXPECT_FLOAT_EQ (limiter.getCeiling(), std::pow (10.0f, (mode.ceilingDb - 0.1f) / 20.0f)) << mode.label;
    }
}

// The detector's lag is taken out of the window, not added to the delay: a full-scale sample still
// leaves exactly the lookahead later, and the lookahead is the same in both modes.
TEST (TruePeakLimiter, KeepsTheLookaheadAsTheDelay)
{
    for (const double fs : { 8000.0, 44100.0, 96000.0 })
    {
        LookaheadLimiter limiter;
        limiter.prepare ({ fs, 512, 2 });
        const int samplePeakLookahead = limiter.getLookahead();
        limiter.setTruePeak (true);
        limiter.setCeilingDb (-1.0f);
        EXPECT_EQ (limiter.getLookahead(), samplePeakLookahead);

        auto buffer = signals::impulse (2, 3000, 700, 1.0f);
        run (limiter, buffer);
        EXPECT_EQ (signals::indexOfPeak (buffer, 0), 700 + samplePeakLookahead) << fs;
        EXPECT_LE (reference::truePeakDb (buffer, fs), -1.0) << fs;
    }
}

// A signal the limiter leaves alone passes exactly delayed by the lookahead, whichever detector
// runs and however often it is switched.
TEST (TruePeakLimiter, SwitchingDetectorsKeepsTheTiming)
{
    const auto input = signals::denseMix (24000, 48000.0, 0.5f, 4);
    auto buffer = input;
    LookaheadLimiter limiter;
    limiter.prepare ({ 48000.0, 512, 2 });
    limiter.setCeilingDb (-1.0f);

    juce::dsp::AudioBlock<float> block (buffer);
    for (size_t start = 0, n = 0; start < block.getNumSamples(); start += 300, ++n)
    {
        limiter.setTruePeak (n % 3 != 0);
        limiter.process (block.getSubBlock (start, juce::jmin ((size_t) 300, block.getNumSamples() - start)), true);
    }

    const int k = limiter.getLookahead();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = k; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i - k)) << i;
}

// Switched mid-stream under heavy limiting, the new detector catches up on what waits in the
// delay line: the clamp stays idle, and the gain moves at once only by what the new ceiling asks
// of the sample leaving (a gain jump of up to 7.6 dB if it started afresh). Measured: at most
// 0.87 dB, against 0.1 dB from one sample to the next while limiting.
TEST (TruePeakLimiter, SwitchingDetectorsUnderLimitingMovesTheGainGently)
{
    for (const double fs : { 8000.0, 44100.0 })
    {
        const int numSamples = (int) (3 * fs);
        const auto input = signals::denseMix (numSamples, fs, 4.0f, 3);
        auto buffer = input;
        LookaheadLimiter limiter;
        limiter.prepare ({ fs, 256, 2 });
        limiter.setCeilingDb (-1.0f);

        const int every = 32 * 256;
        juce::dsp::AudioBlock<float> block (buffer);
        std::vector<int> switches;
        for (int start = 0; start < numSamples; start += 256)
        {
            if (start > 0 && start % every == 0)
            {
                limiter.setTruePeak (! limiter.isTruePeak());
                switches.push_back (start);
            }
            const float clampedBefore = limiter.getLargestClampedPeak();
            limiter.process (block.getSubBlock ((size_t) start, (size_t) juce::jmin (256, numSamples - start)), true);
            if (limiter.getLargestClampedPeak() > clampedBefore)
            {
                EXPECT_LE (limiter.getLargestClampedPeak(), limiter.getCeiling() * (1.0f + roundingTolerance))
                    << fs << " Hz, block at " << start;
            }
        }

        const int k = limiter.getLookahead();
        auto gainAt = [&] (int i) { return std::abs (buffer.getSample (0, i) / input.getSample (0, i - k)); };
        for (const int at : switches)
        {
            if (std::abs (input.getSample (0, at - k)) < 0.01f || std::abs (input.getSample (0, at - 1 - k)) < 0.01f)
                continue;
            EXPECT_LT (std::abs (juce::Decibels::gainToDecibels (gainAt (at) / gainAt (at - 1))), 1.0)
                << fs << " Hz, switch at " << at;
        }
    }
}
} // namespace

// Switching detectors part-way through a short stretch of limiting keeps the release it earns:
// the replay over the delay line goes over samples already counted, and counting them twice
// would make a 200-sample stretch look sustained (240 samples or more) and recover slowly.
TEST (TruePeakLimiter, SwitchingDetectorsKeepsTheReleaseChoice)
{
    for (const bool startWithTruePeaks : { false, true })
    {
        LookaheadLimiter limiter;
        limiter.prepare ({ 48000.0, 50, 2 });
        limiter.setCeilingDb (-1.0f);
        limiter.setTruePeak (startWithTruePeaks);

        juce::AudioBuffer<float> buffer (2, 4000);
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, 4000);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch, 1000), 1.0f, 200);
        }
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t start = 0; start < 4000; start += 50)
        {
            if (start == 1150)
                limiter.setTruePeak (! startWithTruePeaks);
            limiter.process (block.getSubBlock (start, 50), true);
        }
        EXPECT_EQ (limiter.getRelease(), limiter.getFastRelease())
            << "starting with true peaks: " << startWithTruePeaks;
    }
}
