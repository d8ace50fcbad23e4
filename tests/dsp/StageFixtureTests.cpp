#include "ModeTable.h"
#include "dsp/GlueCompressor.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/ModeEqualiser.h"
#include "dsp/MonoBass.h"
#include "dsp/TubeStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// What every stage must pass: cutting the signal into uneven blocks changes nothing, and any
// sample rate gives finite, normal output, also in the silence after a loud passage.
struct StageUnderTest
{
    const char* name;
    std::function<std::function<void (juce::dsp::AudioBlock<float>)> (double sampleRate, int maxBlock)> make;
};

std::vector<StageUnderTest> allStages()
{
    return {
        { "Tube",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<TubeStage>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              stage->setParameters (0.7f, 8.0f, 0.9f);
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b); };
          } },
        { "ModeEqualiser",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<ModeEqualiser>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              stage->setMode (kModes[1]);
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b); };
          } },
        { "Glue",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<GlueCompressor>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              stage->setThreshold (-20.0f, 2.0f);
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b); };
          } },
        { "MonoBass",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<MonoBass>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b); };
          } },
        { "Limiter",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<LookaheadLimiter>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              stage->setCeilingDb (-1.0f);
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b, true); };
          } },
        { "LimiterOnTruePeaks",
          [] (double fs, int maxBlock)
          {
              auto stage = std::make_shared<LookaheadLimiter>();
              stage->prepare ({ fs, (juce::uint32) maxBlock, 2 });
              stage->setTruePeak (true);
              stage->setCeilingDb (-1.0f);
              return [stage] (juce::dsp::AudioBlock<float> b) { stage->process (b, true); };
          } },
    };
}

void runInChunks (const std::function<void (juce::dsp::AudioBlock<float>)>& process, juce::AudioBuffer<float>& buffer,
                  const std::vector<int>& sizes)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    size_t next = 0;
    for (size_t start = 0; start < whole.getNumSamples();)
    {
        const auto length = juce::jmin ((size_t) sizes[next++ % sizes.size()], whole.getNumSamples() - start);
        process (whole.getSubBlock (start, length));
        start += length;
    }
}

class EveryStage : public ::testing::TestWithParam<StageUnderTest>
{
protected:
    juce::ScopedNoDenormals noDenormals;
};

TEST_P (EveryStage, UnevenChunksGiveTheSameOutput)
{
    const auto input = signals::noise (2, 24000, 1.5f, 21);
    auto whole = input;
    runInChunks (GetParam().make (48000.0, 512), whole, { 512 });

    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 17, 1, 512 }, { 300, 5 } })
    {
        auto chunked = input;
        runInChunks (GetParam().make (48000.0, 512), chunked, sizes);
        EXPECT_EQ (signals::maxDifference (chunked, whole), 0.0f) << GetParam().name << " chunks from " << sizes[0];
    }
}

TEST_P (EveryStage, OutputIsFiniteAndNormalFromEightToOneNinetyTwoKilohertz)
{
    for (double fs : { 8000.0, 22050.0, 44100.0, 88200.0, 192000.0 })
    {
        auto buffer = signals::noise (2, (int) fs / 2, 2.0f, 3);
        for (int i = (int) fs / 4; i < buffer.getNumSamples(); ++i) // then silence, where denormals breed
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.0f);
        runInChunks (GetParam().make (fs, 4096), buffer, { 4096 });
        EXPECT_TRUE (signals::allFiniteAndNormal (buffer)) << GetParam().name << " at " << fs;
        EXPECT_LT (signals::peak (buffer), 20.0f) << GetParam().name << " at " << fs;
    }
}

INSTANTIATE_TEST_SUITE_P (Stages, EveryStage, ::testing::ValuesIn (allStages()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
