#include "AudioFiles.h"

#include "AudioFileIntegrity.h"

namespace render
{
AudioFormats::AudioFormats()
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
}

namespace
{
// A WAV written as a stream leaves its data size unset, which the reader takes for no audio or for
// 4 GB of it: its audio is what the file holds after the data chunk's header.
void takeStreamLength (const juce::File& file, juce::AudioFormatReader& reader)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return;
    const auto layout = readContainerLayout (in);
    const auto bytesPerFrame = (juce::int64) (reader.numChannels * reader.bitsPerSample / 8);
    if (layout.streamed && bytesPerFrame > 0)
        reader.lengthInSamples = layout.audioBytes / bytesPerFrame;
}
} // namespace

AudioFileInfo AudioFormats::describe (const juce::AudioFormatReader& reader)
{
    AudioFileInfo info;
    info.sampleRate = reader.sampleRate;
    info.channels = (int) reader.numChannels;
    info.frames = reader.lengthInSamples;
    info.sampleFormat.bits = (int) reader.bitsPerSample;
    info.sampleFormat.isFloat = reader.usesFloatingPointData;
    return info;
}

std::unique_ptr<juce::AudioFormatReader> AudioFormats::openInput (const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
    {
        error = "is a folder, not an audio file";
        return {};
    }
    if (! file.existsAsFile())
    {
        error = "no such file";
        return {};
    }
    if (juce::FileInputStream probe (file); probe.failedToOpen())
    {
        error = "cannot be read (" + probe.getStatus().getErrorMessage() + ")";
        return {};
    }

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    if (reader != nullptr && reader->getFormatName() == "WAV file")
        takeStreamLength (file, *reader);
    if (reader == nullptr)
        error = "not a WAV, AIFF or FLAC file this tool can read";
    else if (reader->numChannels > 2)
        error = "has " + juce::String (reader->numChannels) + " channels; only mono and stereo files can be mastered";
    else if (reader->numChannels < 1 || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        error = "has no usable audio stream";
    else
        return reader;
    return {};
}

juce::AudioFormat* AudioFormats::formatForOutput (const juce::File& file)
{
    return manager.findFormatForFileExtension (file.getFileExtension());
}

juce::Result chooseSampleFormat (juce::AudioFormat& format, SampleFormatChoice choice, const SampleFormat& input,
                                 SampleFormat& result)
{
    // Of JUCE's three writers only WAV stores 32-bit samples, and it stores them as floats.
    const auto depths = format.getPossibleBitDepths();
    const auto name = format.getFormatName();

    switch (choice)
    {
        case SampleFormatChoice::int16:
        case SampleFormatChoice::int24:
            result = { choice == SampleFormatChoice::int16 ? 16 : 24, false };
            break;
        case SampleFormatChoice::float32:
            result = { 32, true };
            break;
        case SampleFormatChoice::sameAsInput:
        {
            const auto wanted = input.isFloat ? 32 : input.bits;
            int chosen = 0;
            for (auto d : depths)
                if (d >= wanted && (chosen == 0 || d < chosen))
                    chosen = d;
            result = chosen != 0 ? SampleFormat { chosen, chosen == 32 } : SampleFormat { 24, false };
            return juce::Result::ok();
        }
    }

    if (! depths.contains (result.bits))
        return juce::Result::fail (name + " cannot store " + result.describe() + " samples");
    return juce::Result::ok();
}
} // namespace render
