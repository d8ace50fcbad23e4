#include "CodecRoundTrip.h"

#include "LibAv.h"

#include <mutex>
#include <stdexcept>

namespace render
{
namespace
{
// The libraries, opened on first use; throws std::runtime_error when they cannot be (check()
// says so first).
const LibAv& lib()
{
    juce::String error;
    const auto* libav = LibAv::open (error);
    if (libav == nullptr)
        throw std::runtime_error (error.toStdString());
    return *libav;
}

const char* encoderName (Codec codec)
{
    switch (codec)
    {
        case Codec::aac:
            return "aac";
        case Codec::mp3:
            return "libmp3lame";
        case Codec::opus:
            return "libopus";
    }
    return "";
}

const char* decoderName (Codec codec)
{
    switch (codec)
    {
        case Codec::aac:
            return "aac";
        case Codec::mp3:
            return "mp3float";
        case Codec::opus:
            return "opus";
    }
    return "";
}

juce::String avError (int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lib().av_strerror (code, text, sizeof (text));
    return text;
}

// libavcodec logs to standard error; the tool reports failures itself.
void quietLibraries()
{
    static std::once_flag once;
    std::call_once (once, [] { lib().av_log_set_level (AV_LOG_QUIET); });
}

bool takesRate (const AVCodec& codec, int rate)
{
    if (codec.supported_samplerates == nullptr)
        return true;
    for (const int* r = codec.supported_samplerates; *r != 0; ++r)
        if (*r == rate)
            return true;
    return false;
}

// Float samples, planar preferred: every encoder here takes one of the two.
AVSampleFormat floatFormatOf (const AVCodec& codec)
{
    AVSampleFormat found = AV_SAMPLE_FMT_NONE;
    for (const auto* f = codec.sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || (*f == AV_SAMPLE_FMT_FLT && found == AV_SAMPLE_FMT_NONE))
            found = *f;
    return found;
}

struct ContextDeleter
{
    void operator() (AVCodecContext* c) const { lib().avcodec_free_context (&c); }
};
struct FrameDeleter
{
    void operator() (AVFrame* f) const { lib().av_frame_free (&f); }
};
struct PacketDeleter
{
    void operator() (AVPacket* p) const { lib().av_packet_free (&p); }
};

using ContextPtr = std::unique_ptr<AVCodecContext, ContextDeleter>;

// Opens the encoder for the setting; the error when it does not open.
ContextPtr openEncoder (const CodecSetting& setting, int channels, int rate, juce::String& error)
{
    quietLibraries();
    const auto* codec = lib().avcodec_find_encoder_by_name (encoderName (setting.codec));
    if (codec == nullptr)
    {
        error = "this libavcodec has no " + juce::String (encoderName (setting.codec)) + " encoder";
        return {};
    }
    const auto format = floatFormatOf (*codec);
    if (format == AV_SAMPLE_FMT_NONE || ! takesRate (*codec, rate))
    {
        error = juce::String (encoderName (setting.codec)) + " does not take float samples at " + juce::String (rate) +
                " Hz";
        return {};
    }
    ContextPtr context (lib().avcodec_alloc_context3 (codec));
    context->sample_rate = rate;
    context->sample_fmt = format;
    context->bit_rate = (int64_t) setting.kbps * 1000;
    context->time_base = { 1, rate };
    context->thread_count = 1;
    lib().av_channel_layout_default (&context->ch_layout, channels);
    if (const auto r = lib().avcodec_open2 (context.get(), codec, nullptr); r < 0)
    {
        error = juce::String (encoderName (setting.codec)) + " refuses " + setting.name() + " for " +
                juce::String (channels) + " channels at " + juce::String (rate) + " Hz (" + avError (r) + ")";
        return {};
    }
    return context;
}
} // namespace

struct CodecRoundTrip::Codecs
{
    ~Codecs() { lib().swr_free (&resampler); }

    SwrContext* resampler = nullptr; // to the codec's rate, as ffmpeg's command line converts
    juce::AudioBuffer<float> resampled;
    ContextPtr encoder, decoder;
    std::unique_ptr<AVFrame, FrameDeleter> input { lib().av_frame_alloc() }, output { lib().av_frame_alloc() };
    std::unique_ptr<AVPacket, PacketDeleter> packet { lib().av_packet_alloc() };
};

double CodecRoundTrip::codecRate (Codec codec, double masterRate) noexcept
{
    if (codec == Codec::opus || (codec == Codec::mp3 && masterRate > 48000.0))
        return 48000.0;
    return masterRate;
}

juce::Result CodecRoundTrip::check (const CodecSetting& setting, int numChannels, double masterRate)
{
    const auto rate = codecRate (setting.codec, masterRate);
    juce::String error;
    if (LibAv::open (error) == nullptr)
        return juce::Result::fail (error);
    if (openEncoder (setting, numChannels, (int) std::lround (rate), error) == nullptr)
        return juce::Result::fail (error);
    return juce::Result::ok();
}

CodecRoundTrip::CodecRoundTrip (const CodecSetting& setting, int numChannels, double masterRate)
    : codecSetting (setting)
    , channels (numChannels)
    , rateOfCodec (codecRate (setting.codec, masterRate))
    , av (std::make_unique<Codecs>())
{
    truePeaks.prepare (rateOfCodec, numChannels);
    juce::String error;
    av->encoder = openEncoder (setting, numChannels, (int) std::lround (rateOfCodec), error);
    if (av->encoder == nullptr)
        throw std::runtime_error (error.toStdString());

    const auto* decoderCodec = lib().avcodec_find_decoder_by_name (decoderName (setting.codec));
    if (decoderCodec == nullptr)
        throw std::runtime_error ("this libavcodec has no " + std::string (decoderName (setting.codec)) + " decoder");
    av->decoder.reset (lib().avcodec_alloc_context3 (decoderCodec));
    auto& dec = *av->decoder;
    dec.sample_rate = av->encoder->sample_rate;
    dec.thread_count = 1;
    lib().av_channel_layout_copy (&dec.ch_layout, &av->encoder->ch_layout);
    if (av->encoder->extradata_size > 0)
    {
        // The stream's description (AAC's AudioSpecificConfig, Opus's header), as a container carries it.
        dec.extradata =
            (uint8_t*) lib().av_mallocz ((size_t) av->encoder->extradata_size + AV_INPUT_BUFFER_PADDING_SIZE);
        std::memcpy (dec.extradata, av->encoder->extradata, (size_t) av->encoder->extradata_size);
        dec.extradata_size = av->encoder->extradata_size;
    }
    if (const auto r = lib().avcodec_open2 (&dec, decoderCodec, nullptr); r < 0)
        throw std::runtime_error ("the " + std::string (decoderName (setting.codec)) +
                                  " decoder does not open: " + avError (r).toStdString());

    auto& frame = *av->input;
    frame.nb_samples = av->encoder->frame_size;
    frame.format = av->encoder->sample_fmt;
    frame.sample_rate = av->encoder->sample_rate;
    lib().av_channel_layout_copy (&frame.ch_layout, &av->encoder->ch_layout);
    if (lib().av_frame_get_buffer (&frame, 0) < 0)
        throw std::bad_alloc();

    staged.setSize (channels, av->encoder->frame_size);
    // The encoder's priming: the Opus decoder takes it off itself (its delay, read from the stream's
    // header); the rest is taken off here.
    framesToSkip = juce::jmax (0, av->encoder->initial_padding - dec.delay);
    if (rateOfCodec != masterRate)
    {
        // libswresample with its defaults: the converter ffmpeg's command line puts in front of an
        // encoder that does not take the file's rate, so the peaks are the ones its users see.
        AVChannelLayout layout {};
        lib().av_channel_layout_default (&layout, channels);
        if (lib().swr_alloc_set_opts2 (&av->resampler, &layout, AV_SAMPLE_FMT_FLTP, (int) std::lround (rateOfCodec),
                                       &layout, AV_SAMPLE_FMT_FLTP, (int) std::lround (masterRate), 0, nullptr) < 0 ||
            lib().swr_init (av->resampler) < 0)
            throw std::runtime_error ("libswresample does not convert to the codec's rate");
    }
}

int CodecRoundTrip::resample (const juce::AudioBuffer<float>* buffer, int start, int numFrames)
{
    auto& out = av->resampled;
    const auto room = lib().swr_get_out_samples (av->resampler, numFrames);
    if (room > out.getNumSamples())
        out.setSize (channels, room);
    if (room <= 0)
        return 0;
    const uint8_t* in[2] = {};
    uint8_t* outPointers[2] = {};
    for (int ch = 0; ch < channels; ++ch)
    {
        in[ch] = buffer != nullptr ? reinterpret_cast<const uint8_t*> (buffer->getReadPointer (ch, start)) : nullptr;
        outPointers[ch] = reinterpret_cast<uint8_t*> (out.getWritePointer (ch));
    }
    const auto produced = lib().swr_convert (av->resampler, outPointers, out.getNumSamples(),
                                             buffer != nullptr ? in : nullptr, numFrames);
    if (produced < 0)
    {
        failure = juce::Result::fail (codecSetting.name() + ": converting to " + juce::String (rateOfCodec) +
                                      " Hz failed (" + avError (produced) + ")");
        return -1;
    }
    return stage (out, 0, produced) ? produced : -1;
}

CodecRoundTrip::~CodecRoundTrip() = default;

bool CodecRoundTrip::stage (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    masterFrames += numFrames;
    return stageFrames (&buffer, start, numFrames);
}

bool CodecRoundTrip::stageFrames (const juce::AudioBuffer<float>* buffer, int start, int numFrames)
{
    while (numFrames > 0 && failure.wasOk())
    {
        const auto n = juce::jmin (numFrames, staged.getNumSamples() - stagedFrames);
        for (int ch = 0; ch < channels; ++ch)
            if (buffer != nullptr)
                staged.copyFrom (ch, stagedFrames, *buffer, ch, start, n);
            else
                staged.clear (ch, stagedFrames, n);
        stagedFrames += n;
        start += n;
        numFrames -= n;
        if (stagedFrames == staged.getNumSamples())
            failure = encodeStaged (false);
    }
    return failure.wasOk();
}

juce::Result CodecRoundTrip::add (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    if (av->resampler != nullptr)
        resample (&buffer, start, numFrames);
    else
        stage (buffer, start, numFrames);
    return failure;
}

juce::Result CodecRoundTrip::encodeStaged (bool last)
{
    auto& encoder = *av->encoder;
    auto& frame = *av->input;
    if (lib().av_frame_make_writable (&frame) < 0)
        return juce::Result::fail (codecSetting.name() + ": out of memory");

    // A short last frame where the encoder takes one, as ffmpeg's command line sends it; silence
    // pads it otherwise.
    const bool shortLast = last && (encoder.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    const int frameSize = shortLast ? stagedFrames : encoder.frame_size;
    if (stagedFrames < frameSize || stagedFrames < staged.getNumSamples())
        staged.clear (stagedFrames, staged.getNumSamples() - stagedFrames);
    frame.nb_samples = frameSize;
    frame.pts = framesSent;

    if (encoder.sample_fmt == AV_SAMPLE_FMT_FLTP)
        for (int ch = 0; ch < channels; ++ch)
            std::memcpy (frame.data[ch], staged.getReadPointer (ch), sizeof (float) * (size_t) frameSize);
    else
    {
        auto* interleaved = reinterpret_cast<float*> (frame.data[0]);
        for (int i = 0; i < frameSize; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved[i * channels + ch] = staged.getSample (ch, i);
    }

    framesSent += frameSize;
    stagedFrames = 0;
    if (const auto r = lib().avcodec_send_frame (&encoder, &frame); r < 0)
        return juce::Result::fail (codecSetting.name() + ": encoding failed (" + avError (r) + ")");
    return receivePackets();
}

juce::Result CodecRoundTrip::receivePackets()
{
    auto* packet = av->packet.get();
    for (;;)
    {
        const auto r = lib().avcodec_receive_packet (av->encoder.get(), packet);
        if (r == AVERROR (EAGAIN) || r == AVERROR_EOF)
            return juce::Result::ok();
        if (r < 0)
            return juce::Result::fail (codecSetting.name() + ": encoding failed (" + avError (r) + ")");
        // Some encoders tell the decoder to drop their priming; it is taken off below, for all alike.
        lib().av_packet_free_side_data (packet);
        const auto sent = lib().avcodec_send_packet (av->decoder.get(), packet);
        lib().av_packet_unref (packet);
        if (sent < 0)
            return juce::Result::fail (codecSetting.name() + ": decoding failed (" + avError (sent) + ")");
        if (const auto decodedResult = receiveDecoded(); decodedResult.failed())
            return decodedResult;
    }
}

juce::Result CodecRoundTrip::receiveDecoded()
{
    auto* frame = av->output.get();
    for (;;)
    {
        const auto r = lib().avcodec_receive_frame (av->decoder.get(), frame);
        if (r == AVERROR (EAGAIN) || r == AVERROR_EOF)
            return juce::Result::ok();
        if (r < 0)
            return juce::Result::fail (codecSetting.name() + ": decoding failed (" + avError (r) + ")");

        const int n = frame->nb_samples;
        decoded.setSize (channels, n, false, false, true);
        const auto format = (AVSampleFormat) frame->format;
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                decoded.setSample (ch, i,
                                   format == AV_SAMPLE_FMT_FLTP ? reinterpret_cast<const float*> (frame->data[ch])[i]
                                   : format == AV_SAMPLE_FMT_FLT
                                       ? reinterpret_cast<const float*> (frame->data[0])[i * channels + ch]
                                       : 0.0f);
        lib().av_frame_unref (frame);
        if (format != AV_SAMPLE_FMT_FLTP && format != AV_SAMPLE_FMT_FLT)
            return juce::Result::fail (codecSetting.name() + ": the decoder gives samples this tool does not read");

        // The encoder's priming off the start, its padding off the end.
        const auto skip = (int) juce::jmin ((juce::int64) n, framesToSkip);
        framesToSkip -= skip;
        const auto keep = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (n - skip), masterFrames - framesDecoded);
        if (keep > 0)
        {
            truePeaks.process (juce::dsp::AudioBlock<const float> (decoded).getSubBlock ((size_t) skip, (size_t) keep));
            if (decodedObserver)
                decodedObserver (decoded, skip, keep);
            framesDecoded += keep;
        }
    }
}

juce::Result CodecRoundTrip::finish()
{
    if (av->resampler != nullptr)
        while (resample (nullptr, 0, 0) > 0) // the converter's tail
        {
        }
    // The encoder holds its delay's worth of the master back; silence pushes it through, and the
    // decoded stream is cut where the master ends.
    stageFrames (nullptr, 0, av->encoder->initial_padding);
    if (failure.wasOk() && stagedFrames > 0)
        failure = encodeStaged (true);
    if (failure.failed())
        return failure;

    if (const auto r = lib().avcodec_send_frame (av->encoder.get(), nullptr); r < 0)
        return juce::Result::fail (codecSetting.name() + ": encoding failed (" + avError (r) + ")");
    if (const auto r = receivePackets(); r.failed())
        return r;
    if (const auto r = lib().avcodec_send_packet (av->decoder.get(), nullptr); r < 0)
        return juce::Result::fail (codecSetting.name() + ": decoding failed (" + avError (r) + ")");
    const auto decodedResult = receiveDecoded();
    truePeaks.finish(); // the estimates its lag still holds
    return decodedResult;
}

double CodecRoundTrip::truePeakDbtp() const
{
    const auto peak = truePeaks.getTruePeak();
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -HUGE_VAL;
}
} // namespace render
