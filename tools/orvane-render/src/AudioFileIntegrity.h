#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// What an input file really holds, against what its header promises. JUCE's readers trust the
// header: a WAV or AIFF file cut short reads as if whole, its missing part as silence, and a FLAC
// stream that stops early or fails to decode does the same. These checks find that first.
namespace render
{
// Where the audio of a WAV (RIFF, RF64) or AIFF (AIFF, AIFC) file lies, from a walk over its
// chunks (linear, at most one read per chunk header).
struct ContainerLayout
{
    bool recognised = false;    // a RIFF/RF64 WAVE or FORM AIFF/AIFC header
    juce::int64 audioStart = 0; // offset of the first sample byte
    juce::int64 audioBytes = 0; // bytes of audio the header promises (for a stream: up to the end)
    bool streamed = false;      // a WAV written as a stream, without its sizes filled in
    juce::String problem;       // why the file is cut short or malformed, or empty
};

// A WAV data chunk of size 0xFFFFFFFF, or of size 0 in a RIFF whose own size is unset (0 or
// 0xFFFFFFFF) or ends before the data, was written as a stream by a program that could not go back
// and fill in the sizes: its audio runs to the end of the file. A chunk that runs past the end of
// the file (a missing final pad byte aside) means the file was cut short.
ContainerLayout readContainerLayout (juce::InputStream& in);

// Checks that `file` holds every sample `reader` will deliver. WAV and AIFF: the audio the header
// promises lies inside the file and no chunk runs past its end. FLAC: the whole stream decodes
// without error, to the number of samples its header states (when it states one), and matches its
// MD5 signature (when it has one); this decodes the file once. Fails with a reason for the user.
juce::Result checkInputIsComplete (const juce::File& file, const juce::AudioFormatReader& reader);
} // namespace render
