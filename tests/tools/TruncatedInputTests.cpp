#include "ToolTestSupport.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

// Input files that promise more audio than they hold: a copy cut off, a header that lies, a FLAC
// stream that stops or fails to decode. Each is refused with one line naming it, nothing is
// written for it, the exit status is 1, and the rest of the batch is still rendered.
namespace
{
using tooltest::ScratchFolder;

constexpr double rate = 44100.0;
constexpr int seconds = 2;
constexpr int frames = seconds * (int) rate;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

void keepFirstBytes (const juce::File& file, size_t count)
{
    const auto block = bytesOf (file);
    ASSERT_LT (count, block.getSize());
    file.replaceWithData (block.getData(), count);
}

void putLittleEndian32 (juce::MemoryBlock& block, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (block.getData())[at + (size_t) i] = (juce::uint8) (value >> (8 * i));
}

// A 16-bit stereo WAV header with no chunks but "fmt " and "data", sizes as given.
juce::MemoryBlock waveHeader (juce::uint32 riffSize, juce::uint32 dataSize)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) riffSize);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt ((int) rate);
    out.writeInt ((int) rate * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataSize);
    return out.getMemoryBlock();
}

// A 16-bit stereo WAV whose header sizes are those a program writing to a pipe leaves behind.
void writeStreamedWave (const juce::File& file, juce::uint32 riffSize, juce::uint32 dataSize)
{
    auto block = waveHeader (riffSize, dataSize);
    const auto audio = signals::noise (2, frames, 0.3f, 5);
    juce::MemoryOutputStream out (block, true);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out.writeShort ((short) juce::roundToInt (audio.getSample (ch, i) * 32767.0f));
    out.flush();
    file.replaceWithData (block.getData(), block.getSize());
}

struct DamagedInput
{
    const char* name;
    const char* fileName;
    std::function<void (const juce::File&)> make;
    const char* reason;
    friend std::ostream& operator<< (std::ostream& os, const DamagedInput& d) { return os << d.name; }
};

void writeSong (const juce::File& file)
{
    tooltest::writeAudio (file, signals::noise (2, frames, 0.3f, 7), rate, 16);
}

std::vector<DamagedInput> damagedInputs()
{
    return {
        { "WaveCutOff", "cut.wav",
          [] (const juce::File& f)
          {
              writeSong (f);
              keepFirstBytes (f, 1000);
          },
          "is cut short: its header promises 2.0 s of audio, the file holds 0.0 s" },
        { "WaveHeaderClaimingFourGigabytes", "liar.wav",
          [] (const juce::File& f)
          {
              const auto header = waveHeader (0xfffffff8u, 0xfffffff0u);
              f.replaceWithData (header.getData(), header.getSize());
          },
          "is cut short: its header promises" },
        { "WaveTrailingChunkCutOff", "tail.wav",
          [] (const juce::File& f)
          {
              writeSong (f);
              auto block = bytesOf (f);
              juce::MemoryOutputStream out (block, true);
              out.write ("LIST", 4);
              out.writeInt (4000);
              out.write ("INFO", 4);
              out.flush();
              putLittleEndian32 (block, 4, (juce::uint32) block.getSize() + 4000 - 12);
              f.replaceWithData (block.getData(), block.getSize());
          },
          "is cut short: its 'LIST' chunk runs past the end of the file" },
        { "AiffCutOff", "cut.aiff",
          [] (const juce::File& f)
          {
              writeSong (f);
              keepFirstBytes (f, bytesOf (f).getSize() / 2);
          },
          "is cut short: its header promises 2.0 s of audio, the file holds 1.0 s" },
        { "FlacCutOff", "cut.flac",
          [] (const juce::File& f)
          {
              writeSong (f);
              keepFirstBytes (f, bytesOf (f).getSize() / 2);
          },
          "is cut short: its header promises 2.0 s of audio, 0.9 s decode" },
        { "FlacDamagedMidway", "damaged.flac",
          [] (const juce::File& f)
          {
              writeSong (f);
              auto block = bytesOf (f);
              auto* bytes = static_cast<juce::uint8*> (block.getData());
              for (size_t i = block.getSize() / 2; i < block.getSize() / 2 + 64; ++i)
                  bytes[i] ^= 0x5a;
              f.replaceWithData (block.getData(), block.getSize());
          },
          "is corrupt" },
    };
}

class DamagedInputs : public ::testing::TestWithParam<DamagedInput>
{
};

TEST_P (DamagedInputs, AreRefusedAndTheRestOfTheBatchIsRendered)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    writeSong (folder / "good.wav");
    c.make (folder / c.fileName);
    (folder / "out").createDirectory();

    const auto run = tooltest::runTool (
        { folder.path (c.fileName), folder.path ("good.wav"), "-o", folder.path ("out"), "-q", "-j", "1" });

    EXPECT_EQ (run.exitCode, 1) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    ASSERT_EQ (lines.size(), 1) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("orvane-render: error: " + folder.path (c.fileName) + ": ")) << lines[0];
    EXPECT_TRUE (lines[0].contains (c.reason)) << lines[0];

    const auto written = (folder / "out").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ (written.size(), 1) << "only the good file's master, no partial file";
    EXPECT_EQ (written[0].getFileName(), "good.wav");
    EXPECT_EQ (tooltest::readAudio (written[0]).audio.getNumSamples(), frames);
}

INSTANTIATE_TEST_SUITE_P (Files, DamagedInputs, ::testing::ValuesIn (damagedInputs()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Inputs whose header does not state their length, or states it in a way older readers took for
// none: mastered whole, to the length they really hold.
struct UnstatedLength
{
    const char* name;
    const char* fileName;
    std::function<void (const juce::File&)> make;
    friend std::ostream& operator<< (std::ostream& os, const UnstatedLength& u) { return os << u.name; }
};

class UnstatedLengths : public ::testing::TestWithParam<UnstatedLength>
{
};

TEST_P (UnstatedLengths, AreMasteredToTheirRealLength)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    c.make (folder / c.fileName);

    const auto run = tooltest::runTool ({ folder.path (c.fileName), "-o", folder.path ("out.wav"), "-q" });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (tooltest::readAudio (folder / "out.wav").audio.getNumSamples(), frames);
}

INSTANTIATE_TEST_SUITE_P (Files, UnstatedLengths,
                          ::testing::Values (
                              // A program writing to a pipe: every size unset.
                              UnstatedLength { "WaveStreamWithUnsetSizes", "stream.wav",
                                               [] (const juce::File& f)
                                               { writeStreamedWave (f, 0xffffffffu, 0xffffffffu); } },
                              // A writer that could not seek back: the sizes of an empty file, audio after them.
                              UnstatedLength { "WaveStreamWithEmptySizes", "stream.wav",
                                               [] (const juce::File& f) { writeStreamedWave (f, 36, 0); } },
                              // FLAC may leave its total length unknown (0).
                              UnstatedLength { "FlacWithUnknownLength", "unknown.flac",
                                               [] (const juce::File& f)
                                               {
                                                   writeSong (f);
                                                   auto block = bytesOf (f);
                                                   auto* bytes = static_cast<juce::uint8*> (block.getData());
                                                   // STREAMINFO starts at byte 8; its 36-bit sample count at bit 108.
                                                   ASSERT_EQ (juce::String ((const char*) bytes, 4), "fLaC");
                                                   bytes[21] &= 0xf0;
                                                   for (int i = 22; i < 26; ++i)
                                                       bytes[i] = 0;
                                                   f.replaceWithData (block.getData(), block.getSize());
                                               } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
