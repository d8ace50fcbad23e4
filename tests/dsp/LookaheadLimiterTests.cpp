#include "dsp/LookaheadLimiter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
struct LookaheadCase
{
    double sampleRate;
    int expected;
};

class LimiterLookahead : public ::testing::TestWithParam<LookaheadCase>
{
};

TEST_P (LimiterLookahead, IsThreeMillisecondsAndEightAtTheLeast)
{
    EXPECT_EQ (LookaheadLimiter::lookaheadFor (GetParam().sampleRate), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, LimiterLookahead,
                          ::testing::Values (LookaheadCase { 44100.0, 132 }, LookaheadCase { 48000.0, 144 },
                                             LookaheadCase { 96000.0, 288 }, LookaheadCase { 192000.0, 576 },
                                             LookaheadCase { 8000.0, 24 }, LookaheadCase { 2999.0, 8 },
                                             LookaheadCase { 1000.0, 8 }));

constexpr double fs = 48000.0;
constexpr float cdCeilingDb = -0.3f;

class Limiter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        limiter.prepare ({ fs, 512, 2 });
        limiter.setCeilingDb (cdCeilingDb);
        ceiling = std::pow (10.0f, -0.8f / 20.0f);
    }

    void run (juce::AudioBuffer<float>& buffer, bool engaged = true)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t start = 0; start < block.getNumSamples(); start += 512)
            limiter.process (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)),
                             engaged);
    }

    // Time for the gain on a steady quiet level to win back 1 - 1/e of what a loud event took,
    // counted from the first quiet sample after the event leaves the delay line.
    double recoverySeconds (const juce::AudioBuffer<float>& output, float quietLevel, int loudEnd)
    {
        const int lowestAt = loudEnd + limiter.getLookahead();
        const float lowest = output.getSample (0, lowestAt) / quietLevel;
        const float target = 1.0f - (1.0f - lowest) / std::exp (1.0f);
        for (int i = lowestAt; i < output.getNumSamples(); ++i)
            if (output.getSample (0, i) / quietLevel >= target)
                return (i - lowestAt) / fs;
        return -1.0;
    }

    // A steady positive level with a loud stretch: the output reads the gain directly.
    static juce::AudioBuffer<float> levelWithLoudStretch (float quiet, int loudStart, int loudLength, float loud)
    {
        juce::AudioBuffer<float> buffer (2, (int) fs);
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), quiet, buffer.getNumSamples());
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch, loudStart), loud, loudLength);
        }
        return buffer;
    }

    LookaheadLimiter limiter;
    float ceiling = 1.0f;
};

TEST_F (Limiter, CeilingIsTheModeCeilingLessHalfADecibel)
{
    EXPECT_FLOAT_EQ (limiter.getCeiling(), ceiling);
}

TEST_F (Limiter, NothingEverLeavesAboveTheCeiling)
{
    std::vector<std::pair<const char*, juce::AudioBuffer<float>>> signalsToTry;
    signalsToTry.emplace_back ("loud noise", signals::noise (2, (int) fs, 4.0f, 5));
    auto square = signals::sine (2, (int) fs, fs, 110.0, 1.0f);
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            square.setSample (ch, i, square.getSample (ch, i) >= 0.0f ? 2.0f : -2.0f);
    signalsToTry.emplace_back ("square", square);
    signalsToTry.emplace_back ("click", signals::impulse (2, 4000, 1000, 1.0f));
    auto burst = signals::sine (2, (int) fs, fs, 3000.0, 0.3f);
    burst.applyGain (0, 20000, 3000, 8.0f);
    signalsToTry.emplace_back ("burst", burst);

    for (auto& [name, buffer] : signalsToTry)
    {
        limiter.reset();
        run (buffer);
        EXPECT_LE (signals::peak (buffer), ceiling) << name;
    }
}

TEST_F (Limiter, AFullScaleSampleLeavesLookaheadSamplesLaterAtTheCeiling)
{
    auto buffer = signals::impulse (2, 2000, 700, 1.0f);
    run (buffer);
    const int k = limiter.getLookahead();
    EXPECT_NEAR (buffer.getSample (0, 700 + k), ceiling, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 700 + k), ceiling, 1.0e-6f);
    EXPECT_EQ (signals::indexOfPeak (buffer, 0), 700 + k);
}

TEST_F (Limiter, ClickRecoversInThirtyFiveMillisecondsSustainedPassageInOneFifty)
{
    constexpr float quiet = 0.1f;
    auto click = levelWithLoudStretch (quiet, 5000, 1, 1.0f);
    run (click);
    EXPECT_EQ (limiter.getRelease(), limiter.getFastRelease());
    EXPECT_NEAR (recoverySeconds (click, quiet, 5001), 0.035, 0.005);

    limiter.reset();
    auto sustained = levelWithLoudStretch (quiet, 5000, 4800, 1.0f); // 100 ms over the ceiling
    run (sustained);
    EXPECT_EQ (limiter.getRelease(), limiter.getSlowRelease());
    EXPECT_NEAR (recoverySeconds (sustained, quiet, 9800), 0.150, 0.015);
}

TEST_F (Limiter, SwitchedOffItKeepsTheDelayButAppliesNoGain)
{
    auto buffer = signals::noise (2, 4096, 3.0f, 9);
    const auto input = buffer;
    run (buffer, false);
    const int k = limiter.getLookahead();
    for (int i = k; i < buffer.getNumSamples(); i += 37)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i - k));
}

TEST_F (Limiter, MonoIsLimitedOnce)
{
    auto stereo = signals::noise (1, 9000, 3.0f, 4);
    juce::AudioBuffer<float> mono (stereo);
    juce::AudioBuffer<float> pair (2, 9000);
    pair.copyFrom (0, 0, stereo, 0, 0, 9000);
    pair.copyFrom (1, 0, stereo, 0, 0, 9000);
    run (mono);
    limiter.reset();
    run (pair);
    for (int i = 0; i < 9000; i += 13)
        ASSERT_EQ (mono.getSample (0, i), pair.getSample (0, i));
}
} // namespace
