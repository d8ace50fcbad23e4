#include "ModeTable.h"
#include "dsp/KWeighting.h"
#include "dsp/RemasterAnalysis.h"
#include "support/LoudnessReference.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
TEST (KWeighting, MatchesThePublishedFortyEightKilohertzFilters)
{
    const auto shelf = KWeighting::shelf (48000.0);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1.0e-9);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1.0e-9);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1.0e-9);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1.0e-9);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1.0e-9);

    const auto highPass = KWeighting::highPass (48000.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1.0e-9);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1.0e-9);
    EXPECT_DOUBLE_EQ (highPass.b0, 1.0);
    EXPECT_DOUBLE_EQ (highPass.b1, -2.0);
    EXPECT_DOUBLE_EQ (highPass.b2, 1.0);
}

double analysisLoudness (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    RemasterAnalysis analysis;
    analysis.prepare (sampleRate, false);
    analysis.reset();
    juce::dsp::AudioBlock<const float> block (buffer);
    for (size_t start = 0; start < block.getNumSamples(); start += 512)
        analysis.measureLoudness (block.getSubBlock (start, juce::jmin ((size_t) 512, block.getNumSamples() - start)));
    return analysis.getIntegratedLoudness();
}

struct LoudnessCase
{
    const char* name;
    double sampleRate;
    std::function<juce::AudioBuffer<float> (double)> make;
};

class IntegratedLoudness : public ::testing::TestWithParam<LoudnessCase>
{
};

// The histogram counts each block at its bin's lower edge (up to 0.5 LU low) and its blocks do
// not overlap; both biases together stay within 0.75 LU of the reference meter.
TEST_P (IntegratedLoudness, AgreesWithLibebur128WithinItsKnownBias)
{
    const auto buffer = GetParam().make (GetParam().sampleRate);
    const double reference = reference::integratedLufs (buffer, GetParam().sampleRate);
    const double ours = analysisLoudness (buffer, GetParam().sampleRate);
    RecordProperty ("bias_lu", juce::String (ours - reference, 3).toStdString());
    std::cout << GetParam().name << ": reference " << reference << " LUFS, analysis " << ours << " LUFS, bias "
              << ours - reference << " LU\n";
    EXPECT_LE (std::abs (ours - reference), 0.75);
    EXPECT_LE (ours, reference + 0.1) << "the lower-edge rule can only read low";
}

INSTANTIATE_TEST_SUITE_P (
    Signals, IntegratedLoudness,
    ::testing::Values (
        LoudnessCase { "Tone1k", 48000.0,
                       [] (double fs) { return signals::sine (2, (int) fs * 10, fs, 1000.0, 0.1f); } },
        LoudnessCase { "Tone100Hz44k", 44100.0,
                       [] (double fs) { return signals::sine (2, (int) fs * 10, fs, 100.0, 0.5f); } },
        LoudnessCase { "PinkNoise", 48000.0, [] (double fs) { return signals::pinkNoise ((int) fs * 12, 0.3f, 4); } },
        LoudnessCase { "PinkNoise96k", 96000.0, [] (double fs) { return signals::pinkNoise ((int) fs * 8, 0.5f, 5); } },
        LoudnessCase { "QuietThenLoud", 48000.0,
                       [] (double fs)
                       {
                           auto buffer = signals::pinkNoise ((int) fs * 20, 0.5f, 6);
                           buffer.applyGain (0, (int) fs * 10, 0.03f); // first half 30 dB down
                           return buffer;
                       } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (MakeupProposal, StreamingExampleAndItsClamps)
{
    const auto& streaming = kModes[5];
    // -20 LUFS, post-compressor peaks at -6 dBFS, open dynamics: min(-1 + 6 + 4, -14 + 20) = 6.
    EXPECT_FLOAT_EQ (RemasterAnalysis::proposeMakeupDb (streaming, -20.0, -6.0f, 0.0f), 6.0f);
    EXPECT_FLOAT_EQ (RemasterAnalysis::proposeMakeupDb (streaming, -40.0, -30.0f, 0.0f), 12.0f);
    EXPECT_FLOAT_EQ (RemasterAnalysis::proposeMakeupDb (streaming, -2.0, 0.0f, 1.0f), -8.0f);
    // Squashed material aims 1 dB lower.
    EXPECT_FLOAT_EQ (RemasterAnalysis::proposeMakeupDb (streaming, -20.0, -20.0f, 1.0f), 5.0f);
}

class AnalysisWindows : public ::testing::Test
{
protected:
    static constexpr double fs = 48000.0;

    std::optional<AnalysisResult> feed (const juce::AudioBuffer<float>& buffer, bool remastered = false)
    {
        std::optional<AnalysisResult> last;
        juce::dsp::AudioBlock<const float> block (buffer);
        for (size_t start = 0; start < block.getNumSamples(); start += 480)
        {
            const auto part = block.getSubBlock (start, juce::jmin ((size_t) 480, block.getNumSamples() - start));
            analysis.measureInput (part);
            analysis.measureLoudness (part);
            if (auto r = analysis.endBlock ((int) part.getNumSamples(), kModes[0], remastered || last.has_value()))
                last = r;
        }
        return last;
    }

    void SetUp() override
    {
        analysis.prepare (fs, false);
        analysis.reset();
    }

    RemasterAnalysis analysis;
};

TEST_F (AnalysisWindows, SilenceIsNeverEvaluated)
{
    juce::AudioBuffer<float> silence (2, (int) fs * 10);
    silence.clear();
    EXPECT_FALSE (feed (silence).has_value());
    EXPECT_FALSE (feed (signals::sine (2, (int) fs * 4, fs, 1000.0, 0.005f)).has_value()) << "-49 dB is too quiet";
}

TEST_F (AnalysisWindows, HissIsMeasuredInQuietPassagesOnlyAfterAQuarterSecond)
{
    // A loud window sets the loudest level, then a quiet passage with steady hiss follows.
    ASSERT_TRUE (feed (signals::pinkNoise ((int) fs * 3, 1.0f, 1)).has_value());
    EXPECT_GE (analysis.getHissFloor(), 0.999f);

    auto quiet = signals::noise (2, (int) fs, 0.002f, 2);
    analysis.prepare (fs, true); // a new preparation restarts the quarter-second guard
    feed (signals::noise (2, (int) (0.2 * fs), 0.002f, 3));
    EXPECT_GE (analysis.getHissFloor(), 0.999f) << "nothing detected in the first 250 ms";
    feed (quiet);
    EXPECT_LT (analysis.getHissFloor(), 0.999f);
}

TEST_F (AnalysisWindows, SilenceDoesNotCountTowardsTheQuarterSecond)
{
    ASSERT_TRUE (feed (signals::pinkNoise ((int) fs * 3, 1.0f, 1)).has_value());
    analysis.prepare (fs, true);
    juce::AudioBuffer<float> silence (2, (int) fs);
    silence.clear();
    feed (silence); // a stopped transport
    feed (signals::noise (2, (int) (0.2 * fs), 0.002f, 3));
    EXPECT_GE (analysis.getHissFloor(), 0.999f) << "a soft start after silence is not yet a quiet passage";
}
} // namespace
