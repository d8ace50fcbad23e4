#include "AudioFileIntegrity.h"

#include <FLAC/stream_decoder.h>

namespace render
{
namespace
{
constexpr juce::uint32 unsetSize = 0xffffffff;

bool isId (const char* id, const char* expected)
{
    return std::memcmp (id, expected, 4) == 0;
}

juce::String chunkName (const char* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= 0x20 && id[i] < 0x7f ? juce::String::charToString (id[i]) : juce::String ("?"));
    return "'" + name.trimEnd() + "'";
}

juce::String duration (juce::int64 frames, double sampleRate)
{
    return juce::String ((double) frames / sampleRate, 1) + " s";
}

// RIFF and RF64 chunks: little-endian sizes, padded to even lengths.
ContainerLayout readWave (juce::InputStream& in, bool rf64, juce::uint32 riffSize)
{
    ContainerLayout layout;
    layout.recognised = true;
    const auto fileSize = in.getTotalLength();
    const bool riffSizeUnset = riffSize == 0 || riffSize == unsetSize || rf64;
    const auto walkEnd = riffSizeUnset ? fileSize : juce::jmin (fileSize, (juce::int64) riffSize + 8);
    juce::int64 rf64DataSize = -1;
    bool foundData = false;

    for (juce::int64 at = 12; at + 8 <= walkEnd;)
    {
        char id[4];
        in.setPosition (at);
        if (in.read (id, 4) != 4)
            break;
        const auto size = (juce::uint32) in.readInt();
        const auto body = at + 8;

        if (rf64 && isId (id, "ds64") && size >= 24)
        {
            in.readInt64(); // the RIFF size
            rf64DataSize = in.readInt64();
        }

        if (isId (id, "data"))
        {
            foundData = true;
            layout.audioStart = body;
            const bool endsBeforeData = ! riffSizeUnset && (juce::int64) riffSize + 8 <= body;
            if (rf64 && size == unsetSize && rf64DataSize >= 0)
                layout.audioBytes = rf64DataSize;
            else if (! rf64 && (size == unsetSize || (size == 0 && (riffSizeUnset || endsBeforeData))))
            {
                layout.streamed = true;
                layout.audioBytes = fileSize - body;
                return layout; // a stream's audio runs to the end: nothing follows it
            }
            else
                layout.audioBytes = size;

            // Audio cut short is measured against what the reader expects, in seconds.
            if (body + layout.audioBytes > fileSize)
            {
                layout.audioBytes = fileSize - body;
                return layout;
            }
            at = body + layout.audioBytes + (layout.audioBytes & 1);
            continue;
        }

        if (body + size > fileSize)
        {
            layout.problem = "is cut short: its " + chunkName (id) + " chunk runs past the end of the file";
            return layout;
        }
        at = body + size + (size & 1);
    }

    if (! foundData)
        layout.problem = "is cut short or damaged: it holds no audio data chunk";
    return layout;
}

// AIFF and AIFC chunks: big-endian sizes, padded to even lengths; the audio sits in SSND after an
// offset and a block size.
ContainerLayout readAiff (juce::InputStream& in, juce::uint32 formSize)
{
    ContainerLayout layout;
    layout.recognised = true;
    const auto fileSize = in.getTotalLength();
    const auto walkEnd = juce::jmin (fileSize, (juce::int64) formSize + 8);
    bool foundData = false;

    for (juce::int64 at = 12; at + 8 <= walkEnd;)
    {
        char id[4];
        in.setPosition (at);
        if (in.read (id, 4) != 4)
            break;
        const auto size = (juce::uint32) in.readIntBigEndian();
        const auto body = at + 8;

        if (isId (id, "SSND") && size >= 8)
        {
            foundData = true;
            const auto offset = (juce::uint32) in.readIntBigEndian();
            layout.audioStart = body + 8 + offset;
            const auto end = juce::jmin (body + (juce::int64) size, fileSize);
            layout.audioBytes = juce::jmax ((juce::int64) 0, end - layout.audioStart);
            if (body + size > fileSize)
                return layout; // cut short: measured against what the reader expects, in seconds
        }
        else if (body + size > fileSize)
        {
            layout.problem = "is cut short: its " + chunkName (id) + " chunk runs past the end of the file";
            return layout;
        }
        at = body + size + (size & 1);
    }

    if (! foundData)
        layout.problem = "is cut short or damaged: it holds no sound data chunk";
    return layout;
}

// FLAC: decode everything once, counting samples, stopping at the first error.
struct FlacCheck
{
    juce::int64 decodedFrames = 0;
    juce::int64 statedFrames = 0;
    double sampleRate = 0.0;
    bool decodeError = false;
    bool framesAfterError = false;
    juce::int64 errorAtFrame = 0;
    juce::String errorName;

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const[], void* context)
    {
        auto& check = *static_cast<FlacCheck*> (context);
        if (check.decodeError)
        {
            check.framesAfterError = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        check.decodedFrames += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* context)
    {
        auto& check = *static_cast<FlacCheck*> (context);
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
        {
            check.statedFrames = (juce::int64) block->data.stream_info.total_samples;
            check.sampleRate = block->data.stream_info.sample_rate;
        }
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* context)
    {
        auto& check = *static_cast<FlacCheck*> (context);
        if (check.decodeError)
            return;
        check.decodeError = true;
        check.errorAtFrame = check.decodedFrames;
        check.errorName = status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH ? "a checksum mismatch"
                          : status == FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC        ? "lost sync"
                                                                                         : "an unreadable frame";
    }
};

juce::Result checkFlac (const juce::File& file)
{
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return juce::Result::fail ("cannot be checked (out of memory)");

    FlacCheck check;
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    juce::Result result = juce::Result::ok();
    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), FlacCheck::write,
                                        FlacCheck::metadata, FlacCheck::error,
                                        &check) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        result = juce::Result::fail ("cannot be opened as FLAC");
    }
    else
    {
        const bool finished = FLAC__stream_decoder_process_until_end_of_stream (decoder);
        const bool reachedEnd = FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
        const bool signatureMatches = FLAC__stream_decoder_finish (decoder);
        const auto rate = check.sampleRate > 0.0 ? check.sampleRate : 1.0;

        // A stream cut off inside a frame loses sync at its very end.
        const bool cutInsideTheLastFrame =
            check.decodeError && ! check.framesAfterError && reachedEnd && check.decodedFrames < check.statedFrames;
        if (check.decodeError && ! cutInsideTheLastFrame)
            result = juce::Result::fail ("is corrupt: " + check.errorName + " in its audio at " +
                                         duration (check.errorAtFrame, rate));
        else if (! finished || ! reachedEnd)
            result = juce::Result::fail ("is corrupt: its audio stops decoding after " +
                                         duration (check.decodedFrames, rate));
        else if (check.statedFrames != 0 && check.decodedFrames < check.statedFrames)
            result = juce::Result::fail ("is cut short: its header promises " + duration (check.statedFrames, rate) +
                                         " of audio, " + duration (check.decodedFrames, rate) + " decode");
        else if (check.statedFrames != 0 && check.decodedFrames > check.statedFrames)
            result = juce::Result::fail ("is corrupt: its header promises " + duration (check.statedFrames, rate) +
                                         " of audio, " + duration (check.decodedFrames, rate) + " decode");
        else if (! signatureMatches)
            result = juce::Result::fail ("is corrupt: its audio does not match its MD5 signature");
    }
    FLAC__stream_decoder_delete (decoder);
    return result;
}
} // namespace

ContainerLayout readContainerLayout (juce::InputStream& in)
{
    char header[12];
    in.setPosition (0);
    if (in.read (header, 12) != 12)
        return {};
    const auto size = juce::ByteOrder::littleEndianInt (header + 4);
    if ((isId (header, "RIFF") || isId (header, "RF64")) && isId (header + 8, "WAVE"))
        return readWave (in, isId (header, "RF64"), size);
    if (isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC")))
        return readAiff (in, juce::ByteOrder::bigEndianInt (header + 4));
    return {};
}

juce::Result checkInputIsComplete (const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (reader.getFormatName() == "FLAC file")
        return checkFlac (file);

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail ("cannot be read (" + in.getStatus().getErrorMessage() + ")");
    const auto layout = readContainerLayout (in);
    if (! layout.recognised)
        return juce::Result::ok(); // not a container this check knows
    if (layout.problem.isNotEmpty())
        return juce::Result::fail (layout.problem);

    // What the reader will deliver must lie inside the audio the file holds.
    const auto bytesPerFrame = (juce::int64) (reader.numChannels * reader.bitsPerSample / 8);
    const auto framesHeld = bytesPerFrame > 0 ? layout.audioBytes / bytesPerFrame : 0;
    if (reader.lengthInSamples > framesHeld)
        return juce::Result::fail ("is cut short: its header promises " +
                                   duration (reader.lengthInSamples, reader.sampleRate) + " of audio, the file holds " +
                                   duration (framesHeld, reader.sampleRate));
    return juce::Result::ok();
}
} // namespace render
