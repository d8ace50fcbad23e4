#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
struct SampleFormat
{
    int bits = 24;
    bool isFloat = false;

    juce::String describe() const { return isFloat ? "32-bit float" : juce::String (bits) + "-bit"; }
};

struct AudioFileInfo
{
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;
    SampleFormat sampleFormat;
};

// WAV, AIFF and FLAC through JUCE's codecs, and nothing else. Each thread keeps its own.
class AudioFormats
{
public:
    AudioFormats();

    // Opens an input and checks that the tool can master it: a readable WAV, AIFF or FLAC file,
    // mono or stereo, with a sample rate. On failure returns nullptr and says why in `error`.
    // A WAV written as a stream (its data size unset) is read to the end of the file. Whether the
    // file holds all the audio its header promises is checkInputIsComplete's job
    // (AudioFileIntegrity.h): it may decode the whole file, so it runs once, just before rendering.
    std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error);

    // The format that writes files with this name's extension, or nullptr.
    juce::AudioFormat* formatForOutput (const juce::File& file);

    static AudioFileInfo describe (const juce::AudioFormatReader& reader);

private:
    juce::AudioFormatManager manager;
};

// The sample format of an output: the one asked for, or by default the input's. A format that
// cannot store the input's (FLAC and AIFF hold no float samples) gets its nearest deeper one, or
// 24 bits. Refuses an explicit choice the format cannot store.
juce::Result chooseSampleFormat (juce::AudioFormat& format, SampleFormatChoice choice, const SampleFormat& input,
                                 SampleFormat& result);
} // namespace render
