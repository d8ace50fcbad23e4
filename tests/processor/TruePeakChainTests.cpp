#include "ModeTable.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <functional>

// The whole processor with True Peak on, its output measured by libebur128.
namespace
{
constexpr int blockSize = 512;
constexpr double pi = juce::MathConstants<double>::pi;

struct ChainCase
{
    int mode;
    double sampleRate;
};

void PrintTo (const ChainCase& c, std::ostream* os)
{
    *os << kModes[(size_t) c.mode].label << " at " << c.sampleRate << " Hz";
}

class TruePeakChain : public ::testing::TestWithParam<ChainCase>
{
};

// Before true-peak limiting these went up to 1.5 dB over the ceiling (a clipped tone near the
// quarter rate in Vinyl mode); measured now: 0.09 to 0.25 dB under it, the dense mix 0.09 to
// 0.10 dB under.
TEST_P (TruePeakChain, OutputTruePeakStaysUnderTheModeCeilingAndDenseMaterialSitsOnIt)
{
    const auto [modeIndex, fs] = GetParam();
    const auto& mode = kModes[(size_t) modeIndex];
    const std::vector<std::pair<const char*, std::function<juce::AudioBuffer<float>()>>> inputs {
        { "quarter-rate sine at 45 degrees",
          [fs = fs] { return signals::sine (2, (int) fs, fs, fs / 4, 1.0f, pi / 4); } },
        { "clipped 1 kHz tone", [fs = fs] { return signals::clippedSine (2, (int) fs, fs, 997.0, 3.0f, 0.9f); } },
        { "clipped tone near the quarter rate",
          [fs = fs] { return signals::clippedSine (2, (int) fs, fs, 0.2497 * fs, 3.0f, 0.9f); } },
        { "dense mix", [fs = fs] { return signals::denseMix (3 * (int) fs, fs, 0.9f, 7); } },
    };

    for (const auto& [name, make] : inputs)
    {
        OrvaneProcessor processor;
        harness::setParameter (processor, "mode", (float) modeIndex);
        processor.prepareToPlay (fs, blockSize);
        auto buffer = make();
        harness::processInBlocks (processor, buffer, { blockSize });

        const double truePeakDb = reference::truePeakDb (buffer, fs);
        EXPECT_LE (truePeakDb, mode.ceilingDb) << name;
        if (juce::StringRef (name) == juce::StringRef ("dense mix"))
        {
            EXPECT_GE (truePeakDb, mode.ceilingDb - 0.3) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryMode, TruePeakChain,
                          ::testing::ValuesIn (std::vector<ChainCase> { { 0, 44100.0 },
                                                                        { 1, 44100.0 },
                                                                        { 2, 44100.0 },
                                                                        { 3, 44100.0 },
                                                                        { 4, 44100.0 },
                                                                        { 5, 44100.0 },
                                                                        { 0, 48000.0 },
                                                                        { 1, 48000.0 },
                                                                        { 2, 48000.0 },
                                                                        { 3, 48000.0 },
                                                                        { 4, 48000.0 },
                                                                        { 5, 48000.0 } }),
                          [] (const auto& testInfo)
                          {
                              return juce::String (kModes[(size_t) testInfo.param.mode].label).toStdString() +
                                     std::to_string ((int) testInfo.param.sampleRate);
                          });

// True Peak changes neither the reported latency nor the timing: switched on and off every block
// at half mix, the processor gives exactly what it gives with the switch left alone, dry path and
// all, on material under the ceiling.
TEST (TruePeakChain, SwitchingMidStreamKeepsLatencyAndAlignment)
{
    constexpr double fs = 48000.0;
    const auto input = signals::denseMix ((int) fs, fs, 0.05f, 5);

    auto render = [&] (std::function<void (OrvaneProcessor&, int block)> beforeBlock)
    {
        OrvaneProcessor processor;
        harness::setParameter (processor, "mix", 50.0f);
        processor.prepareToPlay (fs, blockSize);
        auto buffer = input;
        juce::MidiBuffer midi;
        for (int start = 0, block = 0; start < buffer.getNumSamples(); start += blockSize, ++block)
        {
            beforeBlock (processor, block);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start,
                                           juce::jmin (blockSize, buffer.getNumSamples() - start));
            processor.processBlock (view, midi);
        }
        return std::make_pair (processor.getLatencySamples(), buffer);
    };

    const auto [latencyOn, steadyOn] = render ([] (OrvaneProcessor&, int) {});
    const auto [latencyOff, steadyOff] =
        render ([] (OrvaneProcessor& p, int) { harness::setParameter (p, "truepeak", 0.0f); });
    const auto [latencySwitched, switched] =
        render ([] (OrvaneProcessor& p, int block) { harness::setParameter (p, "truepeak", (float) (block % 2)); });

    EXPECT_EQ (latencyOff, latencyOn);
    EXPECT_EQ (latencySwitched, latencyOn);
    EXPECT_EQ (signals::maxDifference (steadyOff, steadyOn), 0.0f);
    EXPECT_EQ (signals::maxDifference (switched, steadyOn), 0.0f);
}
} // namespace
