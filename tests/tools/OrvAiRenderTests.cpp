#include "LoudnessMeter.h"
#include "ModeTable.h"
#include "OfflineRenderer.h"
#include "PluginProcessor.h"
#include "RenderJob.h"
#include "ToolTestSupport.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using tooltest::ScratchFolder;

// A quiet, open mix: a thump every half second and a noise tick between them over a soft chord.
// About -24.5 LUFS with peaks near -10 dBFS, a crest factor near 14 dB: nothing squashed.
juce::AudioBuffer<float> quietDynamicMix (double rate, double seconds)
{
    const auto length = (int) (rate * seconds);
    juce::AudioBuffer<float> mix (2, length);
    juce::Random random (21);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto beat = std::fmod (t, 0.5), tick = std::fmod (t + 0.25, 0.5);
        const auto thump = 0.3 * std::exp (-beat / 0.08) * std::sin (twoPi * 55.0 * beat);
        const auto hat = 0.15 * std::exp (-tick / 0.015);
        const auto chord =
            0.012 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t) + std::sin (twoPi * 329.6 * t));
        for (int ch = 0; ch < 2; ++ch)
            mix.setSample (ch, i, (float) (thump + chord + hat * (2.0 * random.nextDouble() - 1.0)));
    }
    return mix;
}

// Loudness of the first second of a file, in LUFS.
double firstSecondLufs (const juce::File& file)
{
    const auto audio = tooltest::readAudio (file);
    render::LoudnessMeter meter (audio.audio.getNumChannels(), audio.sampleRate);
    meter.add (audio.audio, 0, (int) audio.sampleRate);
    return meter.recentLufs (1000);
}

struct PassCase
{
    const char* name;
    bool singlePass;
};

// With Orv AI and Auto Listen on, the listening pass lets the analysis result apply from the first
// sample: the make-up gain it proposes is in place in the first second already, and the whole file
// arrives at the loudness the proposal aims for. A live-like single pass plays its first window at
// the mode's fixed make-up instead.
TEST (OrvAiRender, TwoPassStreamingReachesItsLoudnessAimFromTheFirstSecond)
{
    ScratchFolder folder;
    tooltest::writeAudio (folder / "mix.wav", quietDynamicMix (44100.0, 30.0), 44100.0, 24);

    for (const auto& c : { PassCase { "two passes", false }, PassCase { "single pass", true } })
    {
        const auto name = juce::String (c.singlePass ? "single" : "double");
        juce::StringArray arguments { folder.path ("mix.wav"),
                                      "-o",
                                      folder.path (name + ".wav"),
                                      "--mode",
                                      "streaming",
                                      "--set",
                                      "orv=on",
                                      "--report",
                                      folder.path (name + ".json"),
                                      "-q" };
        if (c.singlePass)
            arguments.add ("--single-pass");
        const auto run = tooltest::runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto report = tooltest::readJson (folder / (name + ".json"))["files"][0];
        const auto analysis = report["analysis"];
        ASSERT_EQ ((int) analysis["listenState"], 2) << c.name << ": the analysis found no result";
        EXPECT_EQ ((int) report["passes"], c.singlePass ? 1 : 2) << c.name;

        const auto inputLufs = (double) report["input"]["integratedLufs"];
        const auto outputLufs = (double) report["output"]["integratedLufs"];
        const auto wholeGain = outputLufs - inputLufs;
        const auto firstGain = firstSecondLufs (folder / (name + ".wav")) - firstSecondLufs (folder / "mix.wav");

        if (! c.singlePass)
        {
            // An open mix is not squashed, so the proposal aims at the mode's target itself.
            const auto squash = (double) analysis["autoRevive"] / 100.0;
            EXPECT_LT (squash, 0.2) << "the test mix should read as dynamic";
            EXPECT_NEAR (outputLufs, kModes[5].targetLufs - squash, 1.0);
            EXPECT_GT ((double) analysis["autoGainDb"], 6.0);
            EXPECT_NEAR (firstGain, wholeGain, 1.0) << "gain in the first second vs over the file";
        }
        else
            EXPECT_LT (firstGain, wholeGain - 3.0) << "a live pass starts before the analysis has a result";
    }
}

// The rendering pass plays the listening pass's result from its first sample to its last. The
// priming silence before it must not count towards the analysis' settling time: this mix starts
// softly from zero, and would otherwise be heard as a quiet passage full of "hiss".
TEST (OrvAiRender, RenderingPassKeepsTheListeningPassResultForASoftStart)
{
    constexpr double rate = 44100.0;
    const auto mix = quietDynamicMix (rate, 12.0);
    auto source = [&mix] (juce::AudioBuffer<float>& buffer, juce::int64 position, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, mix, ch, (int) position, n);
        return true;
    };

    OrvaneProcessor processor;
    harness::setParameter (processor, "orv", 1.0f);
    harness::setParameter (processor, "mode", 5.0f);
    render::OfflineRenderer renderer (processor, 2, rate, 512);
    ASSERT_TRUE (renderer.prepare().wasOk());
    ASSERT_TRUE (renderer.listen (source, mix.getNumSamples()));
    const auto heard = render::AnalysisSnapshot::of (processor);
    ASSERT_EQ (heard.listenState, 2);

    ASSERT_TRUE (renderer.prepare().wasOk());
    renderer.prime();
    ASSERT_TRUE (renderer.render (source, mix.getNumSamples(), [] (const auto&, int, int) { return true; }));
    const auto rendered = render::AnalysisSnapshot::of (processor);

    EXPECT_EQ (rendered.hissDb, heard.hissDb);
    EXPECT_EQ (rendered.autoDehiss, heard.autoDehiss);
    EXPECT_NEAR (rendered.autoGainDb, heard.autoGainDb, 0.4f);
}
} // namespace
