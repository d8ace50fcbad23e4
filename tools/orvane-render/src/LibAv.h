#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <juce_core/juce_core.h>

namespace render
{
// libavcodec, libavutil and libswresample, opened the first time a codec check needs them rather
// than when the program starts: linked, they and the hundred-odd libraries they pull in cost every
// run of the tool about 20 ms before it reads a byte. The functions the codec check calls, by their
// own names.
struct LibAv
{
    decltype (&::av_channel_layout_copy) av_channel_layout_copy;
    decltype (&::av_channel_layout_default) av_channel_layout_default;
    decltype (&::av_frame_alloc) av_frame_alloc;
    decltype (&::av_frame_free) av_frame_free;
    decltype (&::av_frame_get_buffer) av_frame_get_buffer;
    decltype (&::av_frame_make_writable) av_frame_make_writable;
    decltype (&::av_frame_unref) av_frame_unref;
    decltype (&::av_log_set_level) av_log_set_level;
    decltype (&::av_mallocz) av_mallocz;
    decltype (&::av_packet_alloc) av_packet_alloc;
    decltype (&::av_packet_free) av_packet_free;
    decltype (&::av_packet_free_side_data) av_packet_free_side_data;
    decltype (&::av_packet_unref) av_packet_unref;
    decltype (&::av_strerror) av_strerror;
    decltype (&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype (&::avcodec_find_decoder_by_name) avcodec_find_decoder_by_name;
    decltype (&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name;
    decltype (&::avcodec_free_context) avcodec_free_context;
    decltype (&::avcodec_open2) avcodec_open2;
    decltype (&::avcodec_receive_frame) avcodec_receive_frame;
    decltype (&::avcodec_receive_packet) avcodec_receive_packet;
    decltype (&::avcodec_send_frame) avcodec_send_frame;
    decltype (&::avcodec_send_packet) avcodec_send_packet;
    decltype (&::swr_alloc_set_opts2) swr_alloc_set_opts2;
    decltype (&::swr_convert) swr_convert;
    decltype (&::swr_free) swr_free;
    decltype (&::swr_get_out_samples) swr_get_out_samples;
    decltype (&::swr_init) swr_init;

    // The libraries, opened once (any thread), with every function found; nullptr when they could
    // not be, and then why in `error`.
    static const LibAv* open (juce::String& error);
};
} // namespace render
