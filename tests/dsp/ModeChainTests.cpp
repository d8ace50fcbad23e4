#include "ModeTable.h"
#include "dsp/GlueCompressor.h"
#include "dsp/ModeEqualiser.h"
#include "dsp/MonoBass.h"
#include "support/FilterResponse.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;

class ModeFilters : public ::testing::TestWithParam<int>
{
};

// Each filter at its own corner: high-pass -3 dB, shelves half their gain, the peak its full gain.
TEST_P (ModeFilters, GainsAtTheirCornerFrequencies)
{
    const auto& mode = kModes[(size_t) GetParam()];
    const auto designs = ModeEqualiser::designFor (mode, fs);

    EXPECT_NEAR (magnitudeDb (designs[0], mode.highPassHz, fs), -3.01, 0.02);
    EXPECT_NEAR (magnitudeDb (designs[1], 100.0, fs), mode.lowShelfDb / 2.0, 0.02);
    EXPECT_NEAR (magnitudeDb (designs[2], mode.presenceHz, fs), mode.presenceDb, 0.02);
    EXPECT_NEAR (magnitudeDb (designs[3], 10000.0, fs), mode.airDb / 2.0, 0.02);
    EXPECT_NEAR (magnitudeDb (designs[1], 10.0, fs), mode.lowShelfDb, 0.1);
    EXPECT_NEAR (magnitudeDb (designs[3], 20000.0, fs), mode.airDb, 0.15);
}

TEST_P (ModeFilters, EqualiserOutputFollowsItsDesigns)
{
    const auto& mode = kModes[(size_t) GetParam()];
    const auto designs = ModeEqualiser::designFor (mode, fs);
    ModeEqualiser equaliser;
    equaliser.prepare ({ fs, 512, 2 });
    equaliser.setMode (mode);

    for (double hz : { 60.0, 1000.0, 3000.0, 12000.0 })
    {
        equaliser.reset();
        auto buffer = signals::sine (2, (int) fs / 2, fs, hz, 0.25f);
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t start = 0; start < block.getNumSamples(); start += 512)
            equaliser.process (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)));

        double expectedDb = 0.0;
        for (const auto& d : designs)
            expectedDb += magnitudeDb (d, hz, fs);
        const double measuredDb =
            signals::rmsDb (buffer, 1, (int) fs / 4) - signals::rmsDb (signals::sine (1, 4800, fs, hz, 0.25f), 0);
        EXPECT_NEAR (measuredDb, expectedDb, 0.05) << mode.label << " at " << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (AllModes, ModeFilters, ::testing::Range (0, (int) kModes.size()));

TEST (ModeFilters, CornersAboveNyquistLeaveTheBandAlone)
{
    // At 8 kHz the 10 kHz air shelf and a 4.5 kHz presence peak cannot exist; they must not fold.
    const auto designs = ModeEqualiser::designFor (kModes[4], 8000.0);
    EXPECT_NEAR (magnitudeDb (designs[2], 1000.0, 8000.0), 0.0, 1.0e-6);
    EXPECT_NEAR (magnitudeDb (designs[3], 3000.0, 8000.0), 0.0, 1.0e-6);
}

struct KneeCase
{
    float overDb;
    float expectedDb;
};

class GlueCurve : public ::testing::TestWithParam<KneeCase>
{
};

TEST_P (GlueCurve, SoftKneeFourDecibelsWide)
{
    EXPECT_NEAR (GlueCompressor::gainChangeDb (GetParam().overDb, 1.3f), GetParam().expectedDb, 1.0e-5);
}

constexpr float cdSlope = 1.0f / 1.3f - 1.0f;
INSTANTIATE_TEST_SUITE_P (CdRatio, GlueCurve,
                          ::testing::Values (KneeCase { -10.0f, 0.0f }, KneeCase { -2.0f, 0.0f },
                                             KneeCase { 0.0f, cdSlope * 0.5f },
                                             KneeCase { 1.0f, cdSlope * 9.0f / 8.0f },
                                             KneeCase { 2.0f, cdSlope * 2.0f }, KneeCase { 10.0f, cdSlope * 10.0f }));

class GlueSettling : public ::testing::Test
{
protected:
    // A constant signal: its mean square is exactly known, so the settled gain is too.
    float settle (float level, int numChannels, float thresholdDb, float ratio, float* reportedReductionDb = nullptr)
    {
        GlueCompressor glue;
        glue.prepare ({ fs, 512, 2 });
        glue.setThreshold (thresholdDb, ratio);
        juce::AudioBuffer<float> buffer (numChannels, 512);
        float smallest = 1.0f;
        for (int block = 0; block < (int) (4.0 * fs / 512); ++block)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, 512);
            juce::dsp::AudioBlock<float> b (buffer);
            smallest = glue.process (b);
        }
        if (reportedReductionDb != nullptr)
            *reportedReductionDb = -20.0f * std::log10 (smallest);
        return 20.0f * std::log10 (glue.state().gain);
    }
};

TEST_F (GlueSettling, CdReducesAboutTwoPointThreeDecibelsTenOverThreshold)
{
    float reported = 0.0f;
    EXPECT_NEAR (settle (1.0f, 2, -10.0f, 1.3f, &reported), cdSlope * 10.0f, 0.01); // mean square 0 dB
    EXPECT_NEAR (reported, 2.31f, 0.01f);
    EXPECT_NEAR (settle (std::pow (10.0f, -9.0f / 20.0f), 2, -10.0f, 1.3f), cdSlope * 9.0f / 8.0f, 0.01);
}

TEST_F (GlueSettling, MonoIsReducedExactlyAsTheSameSignalInStereo)
{
    EXPECT_EQ (settle (0.8f, 1, -10.0f, 1.3f), settle (0.8f, 2, -10.0f, 1.3f));
}

TEST_F (GlueSettling, RatioOneNeverReduces)
{
    EXPECT_FLOAT_EQ (settle (1.0f, 2, -10.0f, 1.0f), 0.0f);
}

TEST (MonoBass, OutOfPhaseLowsCancelWhileInPhaseBassAndStereoHighsPass)
{
    MonoBass monoBass;
    monoBass.prepare ({ fs, 512, 2 });

    auto run = [&] (double hz, bool outOfPhase)
    {
        monoBass.reset();
        auto buffer = signals::sine (2, (int) fs, fs, hz, 0.5f);
        if (outOfPhase)
            buffer.applyGain (1, 0, buffer.getNumSamples(), -1.0f);
        const auto input = buffer;
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t start = 0; start < block.getNumSamples(); start += 512)
            monoBass.process (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)));
        return std::pair { buffer, input };
    };

    const auto [cancelled, outOfPhaseInput] = run (50.0, true);
    EXPECT_LT (signals::rmsDb (cancelled, 0, (int) fs / 2) - signals::rmsDb (outOfPhaseInput, 0), -20.0);

    const auto [inPhase, inPhaseInput] = run (50.0, false);
    EXPECT_EQ (signals::maxDifference (inPhase, inPhaseInput), 0.0f);

    const auto [wide, wideInput] = run (2000.0, true);
    EXPECT_NEAR (signals::rmsDb (wide, 0, (int) fs / 2), signals::rmsDb (wideInput, 0), 0.1);
}
} // namespace
