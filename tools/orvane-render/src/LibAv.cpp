#include "LibAv.h"

#include <dlfcn.h>

#include <mutex>

namespace render
{
namespace
{
struct Loaded
{
    LibAv functions {};
    juce::String error;
    bool ok = false;
};

// The libraries stay open for the life of the process, as linked ones would.
void* openLibrary (const char* soname, juce::String& error)
{
    auto* handle = dlopen (soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && error.isEmpty())
        error = juce::String (soname) + " could not be opened (" + juce::String (dlerror()) + ")";
    return handle;
}

template <typename Function>
void find (void* library, Function& function, const char* name, juce::String& error)
{
    function = library == nullptr ? nullptr : reinterpret_cast<Function> (dlsym (library, name));
    if (function == nullptr && error.isEmpty())
        error = juce::String (name) + " is missing from libavcodec's libraries";
}

Loaded load()
{
    Loaded loaded;
    auto& f = loaded.functions;
    auto& e = loaded.error;
    auto* codec = openLibrary (ORVANE_LIBAVCODEC_SONAME, e);
    auto* util = openLibrary (ORVANE_LIBAVUTIL_SONAME, e);
    auto* resample = openLibrary (ORVANE_LIBSWRESAMPLE_SONAME, e);

#define ORVANE_FIND(library, name) find (library, f.name, #name, e)
    ORVANE_FIND (util, av_channel_layout_copy);
    ORVANE_FIND (util, av_channel_layout_default);
    ORVANE_FIND (util, av_frame_alloc);
    ORVANE_FIND (util, av_frame_free);
    ORVANE_FIND (util, av_frame_get_buffer);
    ORVANE_FIND (util, av_frame_make_writable);
    ORVANE_FIND (util, av_frame_unref);
    ORVANE_FIND (util, av_log_set_level);
    ORVANE_FIND (util, av_mallocz);
    ORVANE_FIND (codec, av_packet_alloc);
    ORVANE_FIND (codec, av_packet_free);
    ORVANE_FIND (codec, av_packet_free_side_data);
    ORVANE_FIND (codec, av_packet_unref);
    ORVANE_FIND (util, av_strerror);
    ORVANE_FIND (codec, avcodec_alloc_context3);
    ORVANE_FIND (codec, avcodec_find_decoder_by_name);
    ORVANE_FIND (codec, avcodec_find_encoder_by_name);
    ORVANE_FIND (codec, avcodec_free_context);
    ORVANE_FIND (codec, avcodec_open2);
    ORVANE_FIND (codec, avcodec_receive_frame);
    ORVANE_FIND (codec, avcodec_receive_packet);
    ORVANE_FIND (codec, avcodec_send_frame);
    ORVANE_FIND (codec, avcodec_send_packet);
    ORVANE_FIND (resample, swr_alloc_set_opts2);
    ORVANE_FIND (resample, swr_convert);
    ORVANE_FIND (resample, swr_free);
    ORVANE_FIND (resample, swr_get_out_samples);
    ORVANE_FIND (resample, swr_init);
#undef ORVANE_FIND

    loaded.ok = e.isEmpty();
    return loaded;
}
} // namespace

const LibAv* LibAv::open (juce::String& error)
{
    static const Loaded loaded = load();
    error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}
} // namespace render
