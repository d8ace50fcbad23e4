#include "PluginProcessor.h"
#include "ToolTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

// The built orvane-render, run as a user runs it.
namespace
{
using tooltest::readAudio;
using tooltest::runTool;
using tooltest::ScratchFolder;
using tooltest::writeAudio;

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples() &&
           signals::maxDifference (a, b) == 0.0f;
}

TEST (RenderProgram, SameSamplesWhateverTheBlockSize)
{
    ScratchFolder folder;
    writeAudio (folder / "in.wav", signals::noise (2, 3 * 44100, 0.4f, 3), 44100.0, 24);

    for (const auto* bits : { "32f", "16" })
    {
        juce::Array<juce::AudioBuffer<float>> renders;
        // 100000 is more than the size the processor is prepared for, so it slices those blocks.
        for (const auto* block : { "512", "37", "100000" })
        {
            const auto out = folder.path (juce::String ("out-") + bits + "-" + block + ".wav");
            const auto run = runTool ({ folder.path ("in.wav"), "-o", out, "--block", block, "--bits", bits, "--mode",
                                        "club", "--set", "drive=6", "-q" });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            renders.add (readAudio (juce::File (out)).audio);
        }
        EXPECT_TRUE (sameSamples (renders[0], renders[1])) << bits;
        EXPECT_TRUE (sameSamples (renders[0], renders[2])) << bits;
    }
}

// What the tool writes is what the processor plays, shifted back by its reported latency.
TEST (RenderProgram, OutputIsTheProcessorsOutputWithoutItsLatency)
{
    constexpr double rate = 48000.0;
    constexpr int length = 2 * 48000, impulseAt = 1000;
    ScratchFolder folder;
    auto input = signals::noise (2, length, 0.05f, 9);
    input.addFrom (0, 0, signals::impulse (1, length, impulseAt, 0.5f), 0, 0, length);
    input.addFrom (1, 0, signals::impulse (1, length, impulseAt, 0.5f), 0, 0, length);
    writeAudio (folder / "in.wav", input, rate, 32);

    const auto run = runTool (
        { folder.path ("in.wav"), "-o", folder.path ("out.wav"), "--report", folder.path ("report.json"), "-q" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto output = readAudio (folder / "out.wav").audio;
    const auto latency = (int) tooltest::readJson (folder / "report.json")["files"][0]["latencySamples"];

    OrvaneProcessor processor;
    processor.prepareToPlay (rate, 512);
    EXPECT_EQ (processor.getLatencySamples(), latency);
    juce::AudioBuffer<float> played (2, length + latency);
    played.clear();
    for (int ch = 0; ch < 2; ++ch)
        played.copyFrom (ch, 0, readAudio (folder / "in.wav").audio, ch, 0, length);
    harness::processInBlocks (processor, played, { 512 });

    ASSERT_EQ (output.getNumSamples(), length);
    juce::AudioBuffer<float> playedAligned (2, length);
    for (int ch = 0; ch < 2; ++ch)
        playedAligned.copyFrom (ch, 0, played, ch, latency, length);
    EXPECT_EQ (signals::maxDifference (output, playedAligned), 0.0f);

    // The reported latency counts whole samples of the oversampler's fractional delay, so the
    // impulse may land up to one sample late, never early.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GE (signals::indexOfPeak (output, ch), impulseAt);
        EXPECT_LE (signals::indexOfPeak (output, ch), impulseAt + 1);
    }
}

struct FormatCase
{
    const char* name;
    int channels;
    double sampleRate;
    int bits;
    int expectedBits;
};

// Several files at once, of each format, land in the output folder under their own names, in
// their own format, at their own rate and channel count, with the input's length.
TEST (RenderProgram, FolderOfMixedFilesKeepsNamesFormatsRatesAndLengths)
{
    const FormatCase cases[] = {
        { "stereo44k16.wav", 2, 44100.0, 16, 16 },  { "mono48k24.flac", 1, 48000.0, 24, 24 },
        { "stereo96k24.aiff", 2, 96000.0, 24, 24 }, { "mono22k32f.wav", 1, 22050.0, 32, 32 },
        { "stereo44k16.flac", 2, 44100.0, 16, 16 },
    };
    ScratchFolder folder;
    (folder / "in").createDirectory();
    juce::StringArray arguments;
    for (const auto& c : cases)
    {
        const auto length = (int) (c.sampleRate * 1.3) + 7;
        writeAudio (folder / ("in/" + juce::String (c.name)),
                    signals::sine (c.channels, length, c.sampleRate, 440.0, 0.3f), c.sampleRate, c.bits);
        arguments.add (folder.path ("in/" + juce::String (c.name)));
    }
    arguments.addArray ({ "-o", folder.path ("out"), "-j", "2" });

    const auto run = runTool (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), (int) std::size (cases)) << run.output;

    for (const auto& c : cases)
    {
        const auto in = readAudio (folder / ("in/" + juce::String (c.name)));
        const auto out = readAudio (folder / ("out/" + juce::String (c.name)));
        EXPECT_EQ (out.formatName, in.formatName) << c.name;
        EXPECT_EQ (out.sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ (out.audio.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (out.audio.getNumSamples(), in.audio.getNumSamples()) << c.name;
        EXPECT_EQ (out.bits, c.expectedBits) << c.name;
        EXPECT_GT (signals::rms (out.audio, 0), 0.05) << c.name;
    }

    // One file to a name of another format: --bits applies; float input to FLAC falls back to 24 bits.
    const auto toAiff =
        runTool ({ folder.path ("in/mono48k24.flac"), "-o", folder.path ("out16.aiff"), "--bits", "16", "-q" });
    ASSERT_EQ (toAiff.exitCode, 0) << toAiff.output;
    EXPECT_TRUE (toAiff.output.isEmpty()) << toAiff.output;
    EXPECT_EQ (readAudio (folder / "out16.aiff").bits, 16);
    // One file with -o naming an existing folder lands there under its own name.
    (folder / "single").createDirectory();
    const auto intoFolder = runTool ({ folder.path ("in/stereo44k16.wav"), "-o", folder.path ("single"), "-q" });
    ASSERT_EQ (intoFolder.exitCode, 0) << intoFolder.output;
    EXPECT_TRUE ((folder / "single/stereo44k16.wav").existsAsFile());
    const auto toFlac = runTool ({ folder.path ("in/mono22k32f.wav"), "-o", folder.path ("float.flac"), "-q" });
    ASSERT_EQ (toFlac.exitCode, 0) << toFlac.output;
    EXPECT_EQ (readAudio (folder / "float.flac").bits, 24);
}

// Settings reach the processor: from a saved state, then --set on top of it.
TEST (RenderProgram, StateThenAssignmentsSetTheProcessor)
{
    ScratchFolder folder;
    const auto input = signals::sine (2, 48000, 48000.0, 997.0, 0.25f);
    writeAudio (folder / "in.wav", input, 48000.0, 32);
    (folder / "state.bin")
        .replaceWithData (tooltest::savedState ({ { "mix", 0.0f }, { "output", -6.0f } }).getData(),
                          tooltest::savedState ({ { "mix", 0.0f }, { "output", -6.0f } }).getSize());

    const std::pair<juce::StringArray, double> cases[] = {
        { { "--state", folder.path ("state.bin") }, -6.0 },
        { { "--state", folder.path ("state.bin"), "--set", "output=-3" }, -3.0 },
        { { "--set", "mix=0", "--set", "output=-12" }, -12.0 },
    };
    int index = 0;
    for (const auto& [settings, expectedDb] : cases)
    {
        const auto out = folder.path ("out" + juce::String (index++) + ".wav");
        auto arguments = juce::StringArray { folder.path ("in.wav"), "-o", out, "-q" };
        arguments.addArray (settings);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (juce::File (out)).audio;
        const auto middle = juce::Range<int> (12000, 36000);
        EXPECT_NEAR (signals::rmsDb (rendered, 0, middle.getStart(), middle.getLength()) -
                         signals::rmsDb (input, 0, middle.getStart(), middle.getLength()),
                     expectedDb, 0.05)
            << settings.joinIntoString (" ");
    }
}

struct LoudnessCase
{
    const char* name;
    int channels;
    double sampleRate;
    float amplitudeDb;
    int bits;
};

std::ostream& operator<< (std::ostream& os, const LoudnessCase& c)
{
    return os << c.name;
}

class ReportLoudness : public ::testing::TestWithParam<LoudnessCase>
{
};

// A 997 Hz sine has a loudness known in closed form: the K-weighting's gain there cancels the
// -0.691 dB of the BS.1770 formula, so two channels at amplitude A read 20 log10(A) LUFS, and a
// mono file, counted as dual mono, reads the same. Its true and sample peaks are A.
TEST_P (ReportLoudness, AgreesWithTheAnalyticLoudnessOfASine)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    const auto amplitude = juce::Decibels::decibelsToGain (c.amplitudeDb);
    const auto length = (int) (c.sampleRate * 6.0);
    writeAudio (folder / "sine.wav", signals::sine (c.channels, length, c.sampleRate, 997.0, amplitude), c.sampleRate,
                c.bits);

    // Dry signal only, 6 dB down: the output's loudness is known too.
    const auto run = runTool ({ folder.path ("sine.wav"), "-o", folder.path ("out.wav"), "--set", "mix=0", "--set",
                                "output=-6", "--report", folder.path ("report.json"), "-q" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto file = tooltest::readJson (folder / "report.json")["files"][0];
    const auto in = file["input"], out = file["output"];
    EXPECT_EQ (in["path"].toString(), folder.path ("sine.wav"));
    EXPECT_EQ (out["path"].toString(), folder.path ("out.wav"));
    for (const auto& side : { in, out })
    {
        EXPECT_EQ ((double) side["sampleRate"], c.sampleRate);
        EXPECT_EQ ((int) side["channels"], c.channels);
        EXPECT_EQ ((juce::int64) side["frames"], (juce::int64) length);
        EXPECT_NEAR ((double) side["loudnessRangeLu"], 0.0, 0.1);
    }
    EXPECT_NEAR ((double) in["integratedLufs"], c.amplitudeDb, 0.05);
    EXPECT_NEAR ((double) in["truePeakDbtp"], c.amplitudeDb, 0.1);
    EXPECT_NEAR ((double) in["samplePeakDbfs"], c.amplitudeDb, 0.1);
    EXPECT_NEAR ((double) out["integratedLufs"], c.amplitudeDb - 6.0, 0.05);
    EXPECT_NEAR ((double) out["truePeakDbtp"], c.amplitudeDb - 6.0, 0.1);

    EXPECT_EQ ((int) file["passes"], 1);
    EXPECT_GE ((int) file["latencySamples"], 0);
    EXPECT_TRUE (file["analysis"].hasProperty ("autoGainDb"));
    EXPECT_GT ((double) file["seconds"], 0.0);
    EXPECT_GT ((double) file["realtimeFactor"], 0.0);
}

INSTANTIATE_TEST_SUITE_P (RenderProgram, ReportLoudness,
                          ::testing::Values (LoudnessCase { "Stereo48k", 2, 48000.0, -20.0f, 32 },
                                             LoudnessCase { "Stereo44k16bit", 2, 44100.0, -12.0f, 16 },
                                             LoudnessCase { "Mono96k", 1, 96000.0, -23.0f, 24 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
