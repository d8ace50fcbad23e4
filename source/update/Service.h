#pragma once

#include "Release.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace hxupdate
{
// The update feed for the whole process. Pills reach it through
// juce::SharedResourcePointer<Service>, so it lives from the first pill to the last. It adopts the
// copy of the feed on disk, fetches a fresh one on a background thread when one is due (20 hours
// after a success, an hour after any attempt, and only while "state.json" leaves checks enabled),
// and tells its listeners on the message thread whenever an attempt has finished.
class Service : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateInfoChanged() = 0;
    };

    class Fetcher;

    // Reads nothing yet: the first checkIfDue (every pill runs one) reads the files.
    Service();
    ~Service() override;

    void handleAsyncUpdate() override;

    // Message thread. Adopts the feed in "feed.json" when it is newer than the one held.
    void loadCache();

    // Message thread. Takes in "state.json" again (after the user skipped a version).
    void loadState();

    // Message thread. Reads both files once, adopts a newer cached feed and the state, and starts a
    // fetch when one is due. Never waits for the network, and waits for the files' lock only
    // briefly: when another program holds it longer, the check simply happens at a later open.
    void checkIfDue();

    // Message thread, before a check. A shorter network time-out than the usual 8 s (for tests).
    void setConnectionTimeoutMs (int timeoutMs) noexcept { connectionTimeoutMs = timeoutMs; }

    // Any thread. The release to offer someone running runningVersion of product, or a
    // default-constructed Release.
    Release availableUpdate (const juce::String& product, const juce::String& runningVersion) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The error of the last published attempt, empty after a success. For inspection only.
    juce::String getLastError() const;

    // From the start of an attempt until its result has been published.
    bool isFetching() const noexcept { return fetching.load(); }

    static constexpr juce::int64 refetchAfterSuccessMs = 20 * 60 * 60 * 1000;
    static constexpr juce::int64 retryAfterAttemptMs = 60 * 60 * 1000;

private:
    friend class Fetcher;

    // Fetch thread: hands a finished attempt to the message thread.
    void post (const juce::var& parsedFeed, const juce::String& error, juce::int64 attemptMs);

    // Adopts the feed of a "feed.json" when it is newer than the one held.
    void adoptCachedFeed (const juce::var& feedFileContents);

    mutable juce::CriticalSection lock;
    juce::var feed;
    juce::int64 fetchedAt = 0;
    juce::int64 attemptedAt = 0; // last published attempt, also when the file could not record it
    juce::var state;             // "state.json" as last read; void before the first read
    juce::String lastError;
    juce::var pendingFeed;
    juce::String pendingError;
    juce::int64 pendingFetchedAt = 0;
    bool pending = false;

    std::atomic<bool> fetching { false };
    int connectionTimeoutMs = 8000;
    std::unique_ptr<Fetcher> fetcher;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Service)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
};
} // namespace hxupdate
