#pragma once

#include "Service.h"

namespace hxupdate
{
// One attempt to download the feed, on a low-priority thread. Deleting it stops the thread and
// cancels the request in flight; a cancelled attempt writes nothing and publishes nothing.
class Service::Fetcher : public juce::Thread
{
public:
    Fetcher (Service& owner, int connectionTimeoutMs);
    ~Fetcher() override;

    void run() override;

    static constexpr int maxRedirects = 3;
    static constexpr size_t maxFeedBytes = 1024 * 1024;

    // The feed address: "HALVEX_UPDATE_FEED" when it holds an acceptable address, else the default.
    static juce::String feedAddress();

private:
    // Downloads the body into `body`; returns the error text, empty on success.
    juce::String download (juce::WebInputStream& stream, juce::MemoryBlock& body);

    Service& owner;
    const int connectionTimeoutMs;
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
};
} // namespace hxupdate
