#include "Fetcher.h"

#include "Addresses.h"
#include "Clock.h"
#include "JsonText.h"
#include "UpdateFiles.h"

#include <array>

namespace hxupdate
{
Service::Fetcher::Fetcher (Service& ownerToNotify, int timeoutMs)
    : juce::Thread ("Halvex update check")
    , owner (ownerToNotify)
    , connectionTimeoutMs (timeoutMs)
{
}

Service::Fetcher::~Fetcher()
{
    signalThreadShouldExit();

    {
        // Wakes a request that is waiting on the network; the thread then sees it should exit.
        const juce::ScopedLock locked (streamLock);

        if (currentStream != nullptr)
            currentStream->cancel();
    }

    stopThread (10000);
}

juce::String Service::Fetcher::customFeedAddress()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("HALVEX_UPDATE_FEED", {}).trim();
    return custom.isNotEmpty() && acceptableUrl (custom) ? custom : juce::String();
}

juce::String Service::Fetcher::feedAddress()
{
    const auto custom = customFeedAddress();
    return custom.isNotEmpty() ? custom : defaultFeedUrl();
}

void Service::Fetcher::run()
{
    // Redirects are followed here rather than by the network library, so that every hop passes
    // the same address rule as the first request. A feed address set for testing may lead to this
    // machine; the real one never does.
    auto address = feedAddress();
    const auto localAllowed = customFeedAddress().isNotEmpty();
    juce::MemoryBlock body;
    juce::String error;

    for (int redirects = 0;; ++redirects)
    {
        juce::String redirectTo;
        body.reset();
        error = request (address, body, redirectTo);

        if (threadShouldExit())
            return;

        const auto next = resolveLocation (address, redirectTo);

        if (next.isEmpty() || redirects >= maxRedirects || ! acceptableRedirect (next, localAllowed))
            break;

        address = next;
    }

    const auto attemptMs = nowMs();
    juce::var parsed;

    if (error.isEmpty())
    {
        parsed = parseJson (body);

        if (! isValidFeed (parsed))
            error = "The update feed could not be read.";
    }

    // A feed that cannot be kept on disk is not adopted either, so this process and the others
    // that share the files go on from the same copy. A stop request ends a wait for the lock:
    // then nothing is written and nothing published.
    const auto recorded = recordAttempt (attemptMs, error.isEmpty() ? parsed : juce::var(), LockWait::fetchThreadMs,
                                         [this] { return threadShouldExit(); });

    if (threadShouldExit())
        return;

    if (recorded == AttemptRecord::feedTooLarge)
    {
        error = "The update feed is unexpectedly large.";
        parsed = juce::var();
    }

    owner.post (parsed, error, attemptMs);
}

juce::String Service::Fetcher::request (const juce::String& address, juce::MemoryBlock& body, juce::String& redirectTo)
{
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL::createWithoutParsing (address), false);
    stream->withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (0)
        .withExtraHeaders ("Accept: application/json\r\nCache-Control: no-cache\r\n");

    {
        const juce::ScopedLock locked (streamLock);
        currentStream = stream.get();
    }

    // Checked only after the stream is visible to the destructor, so a stop request either comes
    // before this point or cancels the request.
    const auto error = threadShouldExit() ? juce::String() : download (*stream, body, redirectTo);

    {
        const juce::ScopedLock locked (streamLock);
        currentStream = nullptr;
    }

    return error;
}

juce::String Service::Fetcher::download (juce::WebInputStream& stream, juce::MemoryBlock& body,
                                         juce::String& redirectTo)
{
    // With libcurl, connect() also reports success for a request that failed before any answer
    // arrived (refused, time-out, too many redirects); the stream's error state tells them apart.
    const auto connected = stream.connect (nullptr) && ! stream.isError();

    if (threadShouldExit())
        return {};

    if (! connected)
        return "Could not reach " + siteHost() + ". Please check your internet connection.";

    if (const auto status = stream.getStatusCode(); status != 200)
    {
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
            redirectTo = stream.getResponseHeaders()["Location"];

        return "The update server answered " + juce::String (status) + ".";
    }

    std::array<char, 8192> buffer;

    while (! threadShouldExit() && ! stream.isExhausted())
    {
        const auto numRead = stream.read (buffer.data(), (int) buffer.size());

        if (numRead <= 0)
            break;

        body.append (buffer.data(), (size_t) numRead);

        if (body.getSize() > maxFeedBytes)
            return "The update feed is unexpectedly large.";
    }

    // A transfer that broke off half-way must not pass for the whole feed.
    if (! threadShouldExit() && stream.isError())
        return "The update feed could not be read.";

    return {};
}
} // namespace hxupdate
