/*
 * Holds the process's current feed, its time stamps and the "state.json" contents, all under one
 * lock. On the message thread, checkIfDue, loadCache and loadState read the files and adopt a
 * cached feed only when it is newer. checkIfDue also starts a Fetcher thread once both the refetch
 * and retry periods have passed. The fetch thread calls post, which parks its result in the
 * pending fields and triggers an async update. handleAsyncUpdate then publishes the result on the
 * message thread, clears `fetching` and notifies listeners. availableUpdate reads the feed and
 * state under the lock from any thread.
 */
#include "Service.h"

#include "JsonText.h"

#include "Clock.h"
#include "Fetcher.h"
#include "UpdateFiles.h"

namespace hxupdate
{
namespace
{
// Whether no more than limitMs have passed from thenMs to nowMs. A time stamp in the future (the
// clock was set back) counts as recent, and the subtraction cannot overflow on absurd stamps.
bool isWithin (juce::int64 nowMs, juce::int64 thenMs, juce::int64 limitMs)
{
    if (thenMs >= nowMs)
        return true;

    // Here thenMs < nowMs, so the unsigned difference is exact even across the whole int64 range.
    // Example: now 10000, then 4000, limit 5999 gives 6000 > 5999, so the stamp is not recent.
    return (juce::uint64) nowMs - (juce::uint64) thenMs <= (juce::uint64) limitMs;
}

juce::int64 timeStamp (const juce::var& object, const char* key)
{
    return wholeNumber (object.getProperty (key, 0), 0);
}
} // namespace

Service::Service() = default;

Service::~Service()
{
    // The fetcher goes first, then any queued callback is cancelled, so handleAsyncUpdate does not
    // run on a service being destroyed.
    fetcher.reset();
    cancelPendingUpdate();
}

void Service::adoptCachedFeed (const juce::var& feedFileContents)
{
    const auto cachedFeed = feedFileContents.getProperty ("feed", {});
    const auto cachedAt = timeStamp (feedFileContents, "fetchedAt");

    if (! isValidFeed (cachedFeed))
        return;

    const juce::ScopedLock locked (lock);

    // Only a strictly newer stamp replaces the held feed. A cached feed without "fetchedAt" reads
    // as 0 and so is never adopted, not even at start, when fetchedAt is also 0.
    if (fetchedAt < cachedAt)
    {
        feed = cachedFeed;
        fetchedAt = cachedAt;
    }
}

void Service::loadCache()
{
    if (const auto file = readFeedFile())
        adoptCachedFeed (*file);
}

void Service::loadState()
{
    if (auto read = readState())
    {
        const juce::ScopedLock locked (lock);
        state = std::move (*read);
    }
}

void Service::checkIfDue()
{
    const auto files = readStoredFiles();

    if (! files.has_value())
        return;

    adoptCachedFeed (files->feedFile);

    juce::int64 lastFetch = 0, lastAttempt = 0;

    {
        const juce::ScopedLock locked (lock);
        state = files->state;
        // Taking the later of memory and file covers both cases: a fetch recorded by another
        // program, and one published here that the file failed to record.
        lastFetch = juce::jmax (fetchedAt, timeStamp (files->feedFile, "fetchedAt"));
        lastAttempt = juce::jmax (attemptedAt, timeStamp (files->feedFile, "attemptedAt"));
    }

    if (fetching.load())
        return;

    // A missing "enabled" key, as in the empty object an unreadable file gives, leaves checks on.
    if (! static_cast<bool> (files->state.getProperty ("enabled", true)))
        return;

    const auto now = nowMs();

    // The limits are inclusive of the last millisecond before the full period.
    if (isWithin (now, lastFetch, refetchAfterSuccessMs - 1))
        return;

    if (isWithin (now, lastAttempt, retryAfterAttemptMs - 1))
        return;

    if (fetcher != nullptr)
    {
        if (fetcher->isThreadRunning())
            return;

        fetcher.reset();
    }

    fetching.store (true);
    fetcher = std::make_unique<Fetcher> (*this, connectionTimeoutMs);

    // If the thread cannot start, the flag is cleared so a later check can try again. attemptedAt
    // is not advanced, so the retry period does not apply.
    if (! fetcher->startThread (juce::Thread::Priority::low))
    {
        fetching.store (false);
        const juce::ScopedLock locked (lock);
        lastError = "Could not start the update check.";
    }
}

void Service::post (const juce::var& parsedFeed, const juce::String& error, juce::int64 attemptMs)
{
    {
        const juce::ScopedLock locked (lock);
        pendingFeed = parsedFeed;
        pendingError = error;
        pendingFetchedAt = attemptMs;
        // A second post before the message thread handles the first overwrites it, so only the
        // latest attempt is published.
        pending = true;
    }

    triggerAsyncUpdate();
}

void Service::handleAsyncUpdate()
{
    {
        const juce::ScopedLock locked (lock);

        // Triggers can coalesce, so a call with nothing pending simply returns.
        if (! pending)
            return;

        pending = false;
        lastError = pendingError;
        attemptedAt = pendingFetchedAt;

        // attemptedAt and lastError always follow the attempt. The feed changes only on an
        // error-free, valid result.
        if (pendingError.isEmpty() && isValidFeed (pendingFeed))
        {
            feed = pendingFeed;
            fetchedAt = pendingFetchedAt;
        }

        pendingFeed = juce::var();
    }

    fetching.store (false);

    // A listener may remove itself, or drop the last pill and with it this service, from inside
    // its callback: call from a snapshot and stop once the service is gone.
    const juce::WeakReference<Service> self (this);
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
    {
        if (self == nullptr)
            return;

        // Listeners removed by an earlier callback in this loop are skipped.
        if (listeners.contains (listener))
            listener->updateInfoChanged();
    }
}

Release Service::availableUpdate (const juce::String& product, const juce::String& runningVersion) const
{
    Release candidate;
    juce::String skipped;

    {
        const juce::ScopedLock locked (lock);
        candidate = readRelease (feed, product);
        skipped = state.getProperty ("skipped", {}).getProperty (product, {}).toString();
    }

    if (! candidate.isValid())
        return {};

    return isOffered (candidate, runningVersion, skipped) ? candidate : Release {};
}

void Service::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Service::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

juce::String Service::getLastError() const
{
    const juce::ScopedLock locked (lock);
    return lastError;
}
} // namespace hxupdate
