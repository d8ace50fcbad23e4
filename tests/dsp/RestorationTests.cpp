#include "dsp/DeHiss.h"
#include "dsp/Revive.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;

float db (float gain)
{
    return 20.0f * std::log10 (gain);
}
float fromDb (float decibels)
{
    return std::pow (10.0f, decibels / 20.0f);
}

struct ExpanderCase
{
    const char* name;
    float envelopeDb;
    float amount;
    bool autoApplied;
    float hissFloorDb; // 0 dB stands for "no hiss measured"
    float expectedDb;
};

class DeHissExpander : public ::testing::TestWithParam<ExpanderCase>
{
};

TEST_P (DeHissExpander, ScalesTheUpperBandTowardsItsFloor)
{
    const auto& c = GetParam();
    const auto expander =
        DeHiss::expanderFor (c.amount, c.autoApplied, c.hissFloorDb >= 0.0f ? 1.0f : fromDb (c.hissFloorDb));
    EXPECT_NEAR (db (expander.gainFor (fromDb (c.envelopeDb))), c.expectedDb, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Cases, DeHissExpander,
                          ::testing::Values (
                              // Manual, full amount: threshold -54 dBFS; the band follows the envelope down to -9 dB.
                              ExpanderCase { "SixBelowThreshold", -60.0f, 1.0f, false, 0.0f, -6.0f },
                              ExpanderCase { "StopsAtTheFloor", -70.0f, 1.0f, false, 0.0f, -9.0f },
                              ExpanderCase { "AboveThresholdOpen", -40.0f, 1.0f, false, 0.0f, 0.0f },
                              ExpanderCase { "HalfAmountHalfFloor", -90.0f, 0.5f, false, 0.0f, -4.5f },
                              // Automatic: twice the measured floor is the threshold; nothing measured, nothing done.
                              ExpanderCase { "MeasuredHiss", -80.0f, 1.0f, true, -80.0f, -6.02f },
                              ExpanderCase { "NoHissMeasured", -90.0f, 1.0f, true, 0.0f, 0.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (DeHissAudio, LoudMaterialComesBackAsTheCrossoverSumWithTheTrim)
{
    DeHiss dehiss;
    dehiss.prepare ({ fs, 512, 2 });
    dehiss.setAmount (1.0f);

    for (double hz : { 1000.0, 12000.0 })
    {
        dehiss.reset();
        auto buffer = signals::sine (2, (int) fs / 2, fs, hz, 0.5f);
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t start = 0; start < block.getNumSamples(); start += 512)
            dehiss.process (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)), 1.0f,
                            false, 1.0f);

        // The crossover sums to an all-pass, so only the -1 dB shelf at 10 kHz shapes the level: the
        // framework's own high-shelf design is the reference.
        const auto shelf =
            juce::dsp::IIR::Coefficients<double>::makeHighShelf (fs, 10000.0, 0.7, std::pow (10.0, -1.0 / 20.0));
        const double expected = signals::rmsDb (signals::sine (1, 4800, fs, hz, 0.5f), 0) +
                                20.0 * std::log10 (shelf->getMagnitudeForFrequency (hz, fs));
        EXPECT_NEAR (signals::rmsDb (buffer, 0, (int) fs / 4), expected, 0.02) << hz << " Hz";
    }
}

TEST (DeHissAudio, WithoutAnUpperBandAtLowRatesItLeavesTheSignalAlone)
{
    DeHiss dehiss;
    dehiss.prepare ({ 8000.0, 256, 2 });
    dehiss.setAmount (1.0f);
    auto buffer = signals::noise (2, 256, 0.001f, 2);
    const auto input = buffer;
    dehiss.process (juce::dsp::AudioBlock<float> (buffer), 1.0f, false, 1.0f);
    EXPECT_LT (signals::maxDifference (buffer, input), 1.0e-6f);
}

class ReviveAudio : public ::testing::Test
{
protected:
    void SetUp() override { revive.prepare ({ fs, 512, 2 }); }

    std::vector<float> gainsFor (juce::AudioBuffer<float> buffer)
    {
        std::vector<float> gains;
        for (int i = 0; i < buffer.getNumSamples(); i += 32)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            revive.process (block.getSubBlock ((size_t) i, 32), 1.0f);
            gains.push_back (revive.getGain());
        }
        return gains;
    }

    Revive revive;
};

TEST_F (ReviveAudio, LiftsTheAttackOfADrumHitThenSettlesJustBelowUnity)
{
    // A 100 Hz-ish thump with an instant attack and a 60 ms decay, after silence.
    juce::AudioBuffer<float> hit (2, (int) (fs * 0.6));
    hit.clear();
    for (int i = 4800; i < hit.getNumSamples(); ++i)
    {
        const double t = (i - 4800) / fs;
        for (int ch = 0; ch < 2; ++ch)
            hit.setSample (
                ch, i,
                (float) (0.8 * std::exp (-t / 0.06) * std::sin (2.0 * juce::MathConstants<double>::pi * 180.0 * t)));
    }
    const auto gains = gainsFor (hit);
    const float peak = *std::max_element (gains.begin(), gains.end());
    EXPECT_GT (peak, 1.5f);
    EXPECT_LE (peak, 2.2f);
    const float decay = gains[(size_t) (0.45 * fs / 32)];
    EXPECT_LT (decay, 1.0f);
    EXPECT_GT (decay, 0.7f);
}

TEST_F (ReviveAudio, HoldsASteadyToneSteadyAndNearUnity)
{
    // The fast follower rides the waveform's peaks a little above the slow one, so a steady tone
    // gets a small constant lift: no pumping, well under a decibel.
    const auto gains = gainsFor (signals::sine (2, (int) fs * 2, fs, 440.0, 0.5f));
    const auto [low, high] = std::minmax_element (gains.begin() + (long) gains.size() / 2, gains.end());
    EXPECT_LT (*high - *low, 0.02f);
    EXPECT_NEAR (*high, 1.0f, 0.1f);
}

struct TargetCase
{
    const char* name;
    float fast, slow, amount, expected;
};

class ReviveTarget : public ::testing::TestWithParam<TargetCase>
{
};

// While the fast envelope leads, the gain rises by the lead relative to the slow envelope, at most
// 1.2 times the amount; while it trails, the gain dips by up to 0.3 times the amount.
TEST_P (ReviveTarget, FollowsTheLeadOfTheFastEnvelope)
{
    const auto& c = GetParam();
    EXPECT_NEAR (Revive::targetGain (c.fast, c.slow, c.amount), c.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Envelopes, ReviveTarget,
                          ::testing::Values (TargetCase { "FarAheadCapsAtTwoPointTwo", 1.0f, 0.1f, 1.0f, 2.2f },
                                             TargetCase { "AheadByItsOwnLevelAtHalfAmount", 0.2f, 0.1f, 0.5f, 1.5f },
                                             TargetCase { "AttackFromSilence", 0.001f, 0.0f, 1.0f, 2.2f },
                                             TargetCase { "EqualEnvelopesStayAtUnity", 0.3f, 0.3f, 1.0f, 1.0f },
                                             TargetCase { "FullDecayDipsByThreeTenths", 0.0f, 0.5f, 1.0f, 0.7f },
                                             TargetCase { "HalfDecayAtHalfAmount", 0.25f, 0.5f, 0.5f, 0.925f },
                                             TargetCase { "NoAmountNoChange", 1.0f, 0.1f, 0.0f, 1.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (ReviveMono, ScalesTheSingleChannelOnce)
{
    Revive mono, stereo;
    mono.prepare ({ fs, 512, 2 });
    stereo.prepare ({ fs, 512, 2 });
    auto one = signals::noise (1, 4096, 0.5f, 6);
    juce::AudioBuffer<float> two (2, 4096);
    two.copyFrom (0, 0, one, 0, 0, 4096);
    two.copyFrom (1, 0, one, 0, 0, 4096);
    mono.process (juce::dsp::AudioBlock<float> (one), 1.0f);
    stereo.process (juce::dsp::AudioBlock<float> (two), 1.0f);
    for (int i = 0; i < 4096; i += 7)
        ASSERT_EQ (one.getSample (0, i), two.getSample (0, i));
}
} // namespace
