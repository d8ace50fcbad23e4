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
    // "HALVEX_UPDATE_FEED" when it holds an acceptable address, else empty.
    static juce::String customFeedAddress();

    // One GET of the address, cancellable by the destructor. Returns the error text (empty on
    // success, with the body in `body`); a redirect also sets redirectTo to its Location.
    juce::String request (const juce::String& address, juce::MemoryBlock& body, juce::String& redirectTo);
    juce::String download (juce::WebInputStream& stream, juce::MemoryBlock& body, juce::String& redirectTo);

    Service& owner;
    const int connectionTimeoutMs;
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
};
} // namespace hxupdate
