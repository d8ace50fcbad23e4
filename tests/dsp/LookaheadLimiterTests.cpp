#include "dsp/LookaheadLimiter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>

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

// The final clamp at the ceiling would hide a broken gain computation: the gain alone must keep
// every sample under the ceiling, so the clamp never cuts more than float rounding (the average
// of gains each at most ceiling / peak may round up by an ulp or two).
TEST_F (Limiter, NothingEverLeavesAboveTheCeilingAndTheClampStaysIdle)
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
    signalsToTry.emplace_back ("quarter-rate sine at 45 degrees",
                               signals::sine (2, (int) fs, fs, fs / 4, 2.0f, juce::MathConstants<double>::pi / 4));
    signalsToTry.emplace_back ("clipped tone", signals::clippedSine (2, (int) fs, fs, 997.0, 6.0f, 2.0f));
    signalsToTry.emplace_back ("dense mix", signals::denseMix (2 * (int) fs, fs, 4.0f, 8));

    for (auto& [name, buffer] : signalsToTry)
    {
        limiter.reset();
        run (buffer);
        EXPECT_LE (signals::peak (buffer), ceiling) << name;
        EXPECT_LE (limiter.getLargestClampedPeak(), ceiling * (1.0f + 2.5e-7f)) << name;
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

// Sample-peak limiting is exactly what it was before true-peak limiting existed: these digests of
// its output were recorded from that version (uneven blocks, a burst pattern that exercises both
// releases, and the switch turned off part-way), bit for bit.
TEST (SamplePeakLimiter, OutputIsBitIdenticalToTheVersionBeforeTruePeakLimiting)
{
    struct Recorded
    {
        double sampleRate;
        float ceilingDb;
        int numChannels;
        std::uint64_t digest;
    };

    auto burstyNoise = []
    {
        auto buffer = signals::noise (2, 30000, 1.0f, 42);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const int phase = i % 6000;
            const float level = phase < 100 ? 2.5f : phase < 3000 ? 0.3f : phase < 4500 ? 1.8f : 0.6f;
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, buffer.getSample (ch, i) * level);
        }
        return buffer;
    };

    // FNV-1a over the bits of every sample, channel by channel.
    auto digestOf = [] (const juce::AudioBuffer<float>& buffer)
    {
        std::uint64_t digest = 1469598103934665603ull;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                std::uint32_t bits;
                const float x = buffer.getSample (ch, i);
                std::memcpy (&bits, &x, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    digest ^= (bits >> (8 * byte)) & 0xffu;
                    digest *= 1099511628211ull;
                }
            }
        return digest;
    };

    for (const auto& recorded :
         { Recorded { 44100.0, -0.3f, 2, 0x5d24545b7339de71ull }, Recorded { 96000.0, -1.0f, 2, 0xc382b725a775e535ull },
           Recorded { 2000.0, -0.5f, 2, 0x704d733b1d201e87ull },
           Recorded { 48000.0, -1.0f, 1, 0x4373931f7b9bb507ull } })
    {
        LookaheadLimiter limiter;
        limiter.prepare ({ recorded.sampleRate, 512, 2 });
        limiter.setCeilingDb (recorded.ceilingDb);
        const auto input = burstyNoise();
        juce::AudioBuffer<float> buffer (recorded.numChannels, input.getNumSamples());
        for (int ch = 0; ch < recorded.numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

        juce::dsp::AudioBlock<float> block (buffer);
        const size_t sizes[] = { 512, 1, 17, 300 };
        size_t next = 0;
        for (size_t start = 0; start < block.getNumSamples();)
        {
            const size_t length = juce::jmin (sizes[next++ % 4], block.getNumSamples() - start);
            limiter.process (block.getSubBlock (start, length), start < 20000);
            start += length;
        }
        EXPECT_EQ (digestOf (buffer), recorded.digest) << recorded.sampleRate << " Hz";
    }
}

// A host may send more than it announced: a limiter prepared for 32-sample blocks and given up
// to 400 at once (more than its delay line holds beyond the lookahead) gives what it gives for the
// same signal in 32-sample blocks, with either detector.
TEST (LimiterBlocks, LongerThanAnnouncedGiveWhatAnnouncedBlocksGive)
{
    for (const bool truePeak : { false, true })
    {
        const auto input = signals::denseMix (20000, 48000.0, 4.0f, 6);
        auto announced = input;
        auto longer = input;
        LookaheadLimiter a, b;
        for (auto* limiter : { &a, &b })
        {
            limiter->prepare ({ 48000.0, 32, 2 });
            limiter->setCeilingDb (-1.0f);
            limiter->setTruePeak (truePeak);
        }

        juce::dsp::AudioBlock<float> announcedBlock (announced), longerBlock (longer);
        for (size_t start = 0; start < announcedBlock.getNumSamples(); start += 32)
            a.process (
                announcedBlock.getSubBlock (start, juce::jmin ((size_t) 32, announcedBlock.getNumSamples() - start)),
                true);
        const size_t sizes[] = { 400, 32, 173, 5 };
        size_t next = 0;
        for (size_t start = 0; start < longerBlock.getNumSamples();)
        {
            const size_t length = juce::jmin (sizes[next++ % 4], longerBlock.getNumSamples() - start);
            b.process (longerBlock.getSubBlock (start, length), true);
            start += length;
        }

        EXPECT_EQ (signals::maxDifference (announced, longer), 0.0f) << "true peak: " << truePeak;
        EXPECT_GT (signals::maxDifference (input, longer), 1.0f) << "the signal was limited";
    }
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
