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

juce::String Service::Fetcher::feedAddress()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("HALVEX_UPDATE_FEED", {}).trim();
    return custom.isNotEmpty() && acceptableUrl (custom) ? custom : defaultFeedUrl();
}

void Service::Fetcher::run()
{
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL::createWithoutParsing (feedAddress()), false);
    stream->withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (maxRedirects)
        .withExtraHeaders ("Accept: application/json\r\nCache-Control: no-cache\r\n");

    {
        const juce::ScopedLock locked (streamLock);
        currentStream = stream.get();
    }

    juce::MemoryBlock body;
    juce::String error;

    // Checked only after the stream is visible to the destructor, so a stop request either comes
    // before this point or cancels the request.
    if (! threadShouldExit())
        error = download (*stream, body);

    {
        const juce::ScopedLock locked (streamLock);
        currentStream = nullptr;
    }

    stream.reset();

    if (threadShouldExit())
        return;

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

juce::String Service::Fetcher::download (juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    // With libcurl, connect() also reports success for a request that failed before any answer
    // arrived (refused, time-out, too many redirects); the stream's error state tells them apart.
    const auto connected = stream.connect (nullptr) && ! stream.isError();

    if (threadShouldExit())
        return {};

    if (! connected)
        return "Could not reach " + siteHost() + ". Please check your internet connection.";

    if (const auto status = stream.getStatusCode(); status != 200)
        return "The update server answered " + juce::String (status) + ".";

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
