#include "dsp/FastMath.h"
#include "dsp/TubeStage.h"
#include "support/FilterResponse.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;

TEST (FastMath, TanhStaysWithinOneMillionthOfTheLibrary)
{
    double worst = 0.0;
    for (double x = -30.0; x <= 30.0; x += 1.0 / 4096.0)
        worst = std::max (worst, std::abs ((double) FastMath::tanh ((float) x) - std::tanh ((double) (float) x)));
    EXPECT_LT (worst, 1.0e-6);
    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (FastMath::tanh (-1.0e9f), -1.0f);

    // The vector form computes exactly what the scalar one does.
    const StereoLanes x { -3.5f, -0.01f, 0.2f, 7.0f };
    const StereoLanes v = FastMath::tanh (x);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (v[lane], FastMath::tanh (x[lane]));
}

TEST (FastMath, LogIsAccurateForEveryPositiveLevel)
{
    // Absolute near 1, relative (to float resolution) for large magnitudes.
    double worst = 0.0;
    for (double x = 1.0e-12; x < 1.0e6; x *= 1.0007)
    {
        const double exact = std::log ((double) (float) x);
        worst = std::max (worst, std::abs (FastMath::log ((float) x) - exact) / std::max (1.0, std::abs (exact)));
    }
    EXPECT_LT (worst, 3.0e-7);
}

TEST (FastMath, ExpIsAccurateAcrossItsRange)
{
    double worstRelative = 0.0;
    for (double x = -87.0; x <= 88.0; x += 1.0 / 1024.0)
    {
        const double exact = std::exp ((double) (float) x);
        worstRelative = std::max (worstRelative, std::abs (FastMath::exp ((float) x) - exact) / exact);
    }
    EXPECT_LT (worstRelative, 3.0e-7);
    EXPECT_TRUE (std::isfinite (FastMath::exp (1000.0f)));
    EXPECT_GE (FastMath::exp (-1000.0f), 0.0f);
}

struct CurveCase
{
    float drive;
    float biasAmount;
};

class TubeCurve : public ::testing::TestWithParam<CurveCase>
{
protected:
    TubeStage stage;
    float t0 = 0.0f;
    void SetUp() override
    {
        stage.setParameters (0.0f, GetParam().drive, GetParam().biasAmount);
        t0 = std::tanh (stage.getBias());
    }
    float curve (float x) const
    {
        return TubeStage::curve (x, stage.getPreGain(), stage.getBias(), t0, stage.getMakeup());
    }
};

TEST_P (TubeCurve, SmallSignalGainMatchesItsFormula)
{
    const float d = GetParam().drive;
    const double expected = (1.0 - (double) t0 * t0) * (1.0 + 0.025 * d);
    const float h = 1.0e-3f;
    const double measured = (curve (h) - curve (-h)) / (2.0 * h);
    EXPECT_NEAR (measured, expected, 2.0e-4);
    EXPECT_NEAR (curve (0.0f), 0.0f, 1.0e-7f) << "silence stays silent";
}

INSTANTIATE_TEST_SUITE_P (DriveAndBias, TubeCurve,
                          ::testing::Values (CurveCase { 0.0f, 0.0f }, CurveCase { 3.0f, 0.35f },
                                             CurveCase { 10.0f, 0.0f }, CurveCase { 10.0f, 1.0f },
                                             CurveCase { 5.0f, 0.5f }));

TEST (TubeCurve, FullScalePeaksForDriveZeroAndTen)
{
    struct
    {
        float drive;
        double expectedPeak;
    } cases[] = { { 0.0f, 4.0 * std::tanh (0.25) }, { 10.0f, (10.0 / 9.0) * std::tanh (1.125) } };

    for (const auto& c : cases)
    {
        TubeStage stage;
        stage.setParameters (0.0f, c.drive, 0.0f);
        const float peak = TubeStage::curve (1.0f, stage.getPreGain(), stage.getBias(), 0.0f, stage.getMakeup());
        EXPECT_NEAR (peak, c.expectedPeak, 1.0e-6) << "drive " << c.drive;
        EXPECT_NEAR (-TubeStage::curve (-1.0f, stage.getPreGain(), 0.0f, 0.0f, stage.getMakeup()), c.expectedPeak,
                     1.0e-6);
    }
}

class TubeStageAudio : public ::testing::Test
{
protected:
    TubeStage stage;
    void prepare (double sampleRate = fs, int blockSize = 512)
    {
        stage.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    }
    void run (juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        juce::dsp::AudioBlock<float> whole (buffer);
        for (size_t start = 0; start < whole.getNumSamples(); start += (size_t) blockSize)
            stage.process (whole.getSubBlock (start, juce::jmin ((size_t) blockSize, whole.getNumSamples() - start)));
    }
};

TEST_F (TubeStageAudio, BiasedCurveIsAsymmetricYetLeavesNoOffset)
{
    prepare();
    stage.setParameters (0.0f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ (stage.getBias(), 0.5f);

    auto buffer = signals::sine (2, (int) fs * 2, fs, 100.0, 1.0f);
    run (buffer);

    const int start = (int) fs; // after the 8 Hz blocker has settled
    double sum = 0.0;
    float positive = 0.0f, negative = 0.0f;
    for (int i = start; i < buffer.getNumSamples(); ++i)
    {
        const float x = buffer.getSample (0, i);
        sum += x;
        positive = juce::jmax (positive, x);
        negative = juce::jmin (negative, x);
    }
    EXPECT_NEAR (sum / (buffer.getNumSamples() - start), 0.0, 1.0e-3);
    EXPECT_GT (std::abs (negative) - positive, 0.1f) << "the positive half-wave is compressed harder";
}

TEST_F (TubeStageAudio, FullWarmthTiltsByTheShelves)
{
    prepare();
    stage.setParameters (1.0f, 0.0f, 0.0f); // unity curve for small signals, shelves at full tilt

    // Analytic shelf response: +3 dB below 140 Hz, -1 dB above 9 kHz, half-way at each corner.
    const auto low = BiquadDesign::lowShelf (fs, 140.0, 0.6, juce::Decibels::decibelsToGain (3.0));
    const auto high = BiquadDesign::highShelf (fs, 9000.0, 0.6, juce::Decibels::decibelsToGain (-1.0));
    EXPECT_NEAR (magnitudeDb (low, 140.0, fs), 1.5, 0.01);
    EXPECT_NEAR (magnitudeDb (high, 9000.0, fs), -0.5, 0.01);
    EXPECT_NEAR (magnitudeDb (low, 10.0, fs), 3.0, 0.05);
    EXPECT_NEAR (magnitudeDb (high, 20000.0, fs), -1.0, 0.05);

    // The stage itself, measured with quiet sines, follows that response.
    for (double hz : { 40.0, 140.0, 1000.0, 9000.0, 15000.0 })
    {
        stage.reset();
        auto buffer = signals::sine (2, (int) fs, fs, hz, 0.001f);
        run (buffer);
        const double measured = signals::rmsDb (buffer, 0, (int) fs / 2) - 20.0 * std::log10 (0.001 / std::sqrt (2.0));
        EXPECT_NEAR (measured, magnitudeDb (low, hz, fs) + magnitudeDb (high, hz, fs), 0.05) << hz << " Hz";
    }
}

TEST_F (TubeStageAudio, WarmthRebuildsOnlyPastTwoThousandths)
{
    prepare();
    stage.setParameters (0.5f, 3.0f, 0.35f);
    const int rebuilds = stage.getShelfRebuildCount();

    stage.setParameters (0.501f, 3.0f, 0.35f);
    EXPECT_EQ (stage.getShelfRebuildCount(), rebuilds);
    EXPECT_FLOAT_EQ (stage.getLastWarmth(), 0.5f);

    stage.setParameters (0.503f, 3.0f, 0.35f);
    EXPECT_EQ (stage.getShelfRebuildCount(), rebuilds + 1);
    EXPECT_FLOAT_EQ (stage.getLastWarmth(), 0.503f);

    prepare();
    stage.setParameters (0.503f, 3.0f, 0.35f);
    EXPECT_EQ (stage.getShelfRebuildCount(), rebuilds + 2) << "preparation forces a rebuild";
}

// The packed oversampler must compute what the framework's does.
TEST (PolyphaseOversampler, MatchesTheFrameworkOversampler)
{
    constexpr int blockSize = 256, numBlocks = 40;
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              false);
    reference.initProcessing (blockSize);
    PolyphaseOversampler ours;
    ours.prepare (blockSize);
    EXPECT_FLOAT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

    auto input = signals::noise (2, blockSize * numBlocks, 0.5f, 11);
    std::vector<float> frames (blockSize * 2);
    float worstUp = 0.0f, worstDown = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> expected (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            expected.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);

        juce::dsp::AudioBlock<float> block (expected);
        auto up = reference.processSamplesUp (block);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                frames[(size_t) (2 * i + ch)] = input.getSample (ch, b * blockSize + i);
        const float* oursUp = ours.processUp (frames.data(), blockSize);
        for (int i = 0; i < blockSize * 4; ++i)
            for (int ch = 0; ch < 2; ++ch)
                worstUp = juce::jmax (worstUp, std::abs (oursUp[2 * i + ch] - up.getSample ((size_t) ch, (size_t) i)));

        reference.processSamplesDown (block);
        ours.processDown (frames.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                worstDown =
                    juce::jmax (worstDown, std::abs (frames[(size_t) (2 * i + ch)] - expected.getSample (ch, i)));
    }
    // The framework snaps states below 1e-8 to zero at block ends; otherwise the arithmetic is the same.
    EXPECT_LT (worstUp, 1.0e-6f);
    EXPECT_LT (worstDown, 1.0e-6f);
}
// The fused kernels (shelves with up-sampling, the curve, the DC blocker with down-sampling) are
// what runs; the generic block-wise path they were derived from is checked against the
// framework's oversampler above. Both must give the same samples for any setting, block size and
// channel count, including settings that move from block to block.
struct KernelCase
{
    const char* name;
    int channels;
    std::vector<int> blockSizes;
    float warmth, drive, bias;
    bool automate;
    friend std::ostream& operator<< (std::ostream& os, const KernelCase& c) { return os << c.name; }
};

class FusedKernels : public ::testing::TestWithParam<KernelCase>
{
};

TEST_P (FusedKernels, GiveTheGenericPathsSamples)
{
    const auto& c = GetParam();
    TubeStage fused, generic;
    for (auto* stage : { &fused, &generic })
        stage->prepare ({ fs, 512, 2 });

    auto input = signals::noise (c.channels, (int) fs / 2, 0.9f, 31);
    input.addFrom (0, 0, signals::sine (1, (int) fs / 2, fs, 60.0, 0.5f), 0, 0, (int) fs / 2);
    auto viaFused = input, viaGeneric = input;

    size_t next = 0;
    for (int start = 0, step = 0; start < input.getNumSamples(); ++step)
    {
        const int length = juce::jmin (c.blockSizes[next++ % c.blockSizes.size()], input.getNumSamples() - start);
        const float moved = c.automate ? 0.5f + 0.5f * std::sin (0.37f * (float) step) : 1.0f;
        for (auto* stage : { &fused, &generic })
            stage->setParameters (c.warmth * moved, c.drive * moved, c.bias * moved);
        fused.process (juce::dsp::AudioBlock<float> (viaFused).getSubBlock ((size_t) start, (size_t) length));
        generic.processGeneric (
            juce::dsp::AudioBlock<float> (viaGeneric).getSubBlock ((size_t) start, (size_t) length));
        start += length;
    }
    EXPECT_LT (signals::maxDifference (viaFused, viaGeneric), 1.0e-6f);
    EXPECT_GT (signals::rms (viaFused, 0), 0.1) << "not silence";
}

INSTANTIATE_TEST_SUITE_P (
    Settings, FusedKernels,
    ::testing::Values (KernelCase { "Defaults", 2, { 512 }, 0.5f, 3.0f, 0.35f, false },
                       KernelCase { "FullWarmthDriveAndBias", 2, { 512 }, 1.0f, 10.0f, 1.0f, false },
                       KernelCase { "Neutral", 2, { 512 }, 0.0f, 0.0f, 0.0f, false },
                       KernelCase { "UnevenBlocks", 2, { 1, 17, 512, 3, 256 }, 0.7f, 6.0f, 0.6f, false },
                       KernelCase { "Mono", 1, { 64, 511 }, 0.8f, 5.0f, 0.5f, false },
                       KernelCase { "AutomatedEveryBlock", 2, { 128 }, 1.0f, 8.0f, 0.9f, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
