#include "support/HttpServer.h"
#include "support/LockContention.h"
#include "support/UpdateEnvironment.h"
#include "update/Addresses.h"
#include "update/Clock.h"
#include "update/Fetcher.h"
#include "update/Service.h"
#include "update/UpdatePill.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
using updatetest::HttpServer;
using updatetest::pumpUntil;
using updatetest::UpdateEnvironment;

constexpr juce::int64 now = 1'700'000'000'000;
constexpr juce::int64 hourMs = 3'600'000;
constexpr juce::int64 none = std::numeric_limits<juce::int64>::min();

struct CountingListener : hxupdate::Service::Listener
{
    int calls = 0;
    void updateInfoChanged() override { ++calls; }
};

// A feed of exactly `size` bytes, padded with spaces inside the top-level object.
std::string feedOfSize (const juce::String& version, size_t size)
{
    auto text = updatetest::feedText (version).toStdString();
    text.insert (text.size() - 1, size - text.size(), ' ');
    return text;
}

juce::String unreachable()
{
    return "Could not reach " + hxupdate::siteHost() + ". Please check your internet connection.";
}

// Every test talks to its own loopback server through "HALVEX_UPDATE_FEED" and keeps its files in
// a temporary "HALVEX_UPDATE_DIR"; the clock is pinned so time stamps are exact.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.emplace (server.url ("/updates.json"));
        hxupdate::pinClock (now);
    }

    void TearDown() override
    {
        if (service.has_value())
            (*service)->removeListener (&listener);

        service.reset();
        env.reset();
    }

    hxupdate::Service& startService()
    {
        service.emplace();
        (*service)->addListener (&listener);
        return **service;
    }

    // Runs one check; when it started a fetch, waits until the result has been published.
    bool checkAndFinish (hxupdate::Service& s)
    {
        const auto callsBefore = listener.calls;
        s.checkIfDue();

        if (! s.isFetching())
            return false;

        EXPECT_TRUE (pumpUntil ([&] { return listener.calls > callsBefore; }));
        EXPECT_FALSE (s.isFetching());
        return true;
    }

    HttpServer server;
    std::optional<UpdateEnvironment> env;
    std::optional<juce::SharedResourcePointer<hxupdate::Service>> service;
    CountingListener listener;
};

TEST_F (ServiceTest, FirstStartFetchesAndCachesTheFeed)
{
    server.setReply ("/updates.json", HttpServer::ok (updatetest::feedText ("1.3.0").toStdString()));
    auto& s = startService();

    ASSERT_TRUE (checkAndFinish (s));

    const auto file = env->readJson ("feed.json");
    EXPECT_EQ ((juce::int64) file["attemptedAt"], now);
    EXPECT_EQ ((juce::int64) file["fetchedAt"], now);
    EXPECT_EQ (hxupdate::readRelease (file["feed"], "orvane").version, "1.3.0");
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");
    EXPECT_TRUE (s.getLastError().isEmpty());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, "/updates.json");
    EXPECT_EQ (requests[0].headers.at ("accept"), "application/json");
    EXPECT_EQ (requests[0].headers.at ("cache-control"), "no-cache");
}

struct OutcomeCase
{
    const char* name;
    HttpServer::Reply reply;
    int redirects;     // hops from /updates.json before the reply above is served
    bool refused;      // the feed address points at a port nobody listens on
    const char* error; // "" for success; "UNREACHABLE" for the connection message
    friend std::ostream& operator<< (std::ostream& os, const OutcomeCase& c) { return os << c.name; }
};

class FetchOutcome
    : public ServiceTest
    , public ::testing::WithParamInterface<OutcomeCase>
{
};

// The disk holds an older fetch of 1.3.0 and a key of another program; the server offers 1.4.0.
TEST_P (FetchOutcome, WritesTheAttemptAndKeepsWhatItMust)
{
    const auto& c = GetParam();
    const auto cachedAt = now - 21 * hourMs;
    env->writeFeedFile (updatetest::feed ("1.3.0"), cachedAt, cachedAt);

    std::string path = "/updates.json";

    for (int hop = 1; hop <= c.redirects; ++hop)
    {
        const auto next = "/hop" + std::to_string (hop);
        server.setReply (path, HttpServer::redirect (next));
        path = next;
    }

    server.setReply (path, c.reply);

    if (c.refused)
        setenv ("HALVEX_UPDATE_FEED",
                ("http://127.0.0.1:" + juce::String (updatetest::closedPort()) + "/updates.json").toRawUTF8(), 1);

    auto& s = startService();
    ASSERT_TRUE (checkAndFinish (s));

    const auto expectedError = juce::String (c.error) == "UNREACHABLE" ? unreachable() : juce::String (c.error);
    EXPECT_EQ (s.getLastError(), expectedError);

    const auto file = env->readJson ("feed.json");
    const auto succeeded = expectedError.isEmpty();
    EXPECT_EQ ((juce::int64) file["attemptedAt"], now);
    EXPECT_EQ ((juce::int64) file["fetchedAt"], succeeded ? now : cachedAt);
    EXPECT_EQ (hxupdate::readRelease (file["feed"], "orvane").version, succeeded ? "1.4.0" : "1.3.0");
    EXPECT_TRUE (updatetest::hasForeignKey (file));

    // A failure leaves the held feed in place.
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, succeeded ? "1.4.0" : "1.3.0");
}

const std::string validFeed = updatetest::feedText ("1.4.0").toStdString();

INSTANTIATE_TEST_SUITE_P (
    Service, FetchOutcome,
    ::testing::Values (
        OutcomeCase { "Success", HttpServer::ok (validFeed), 0, false, "" },
        OutcomeCase { "ExactlyOneMebibyte", HttpServer::ok (feedOfSize ("1.4.0", 1'048'576)), 0, false, "" },
        OutcomeCase { "OneByteOverAMebibyte", HttpServer::ok (feedOfSize ("1.4.0", 1'048'577)), 0, false,
                      "The update feed is unexpectedly large." },
        OutcomeCase { "ThreeRedirects", HttpServer::ok (validFeed), 3, false, "" },
        OutcomeCase { "FourRedirects", HttpServer::ok (validFeed), 4, false, "The update server answered 302." },
        // Every hop is checked as the first address is: no plain http, nothing inside the user's network.
        OutcomeCase { "RedirectToPlainHttp", HttpServer::redirect ("http://halvex.audio/updates.json"), 1, false,
                      "The update server answered 302." },
        OutcomeCase { "RedirectToPrivateAddress", HttpServer::redirect ("https://192.168.1.1/updates.json"), 1, false,
                      "The update server answered 302." },
        OutcomeCase { "RedirectWithoutLocation", HttpServer::redirect (""), 0, false,
                      "The update server answered 302." },
        OutcomeCase { "NotFound", HttpServer::status (404, "not here"), 0, false, "The update server answered 404." },
        OutcomeCase { "ServerError", HttpServer::status (500, validFeed), 0, false, "The update server answered 500." },
        OutcomeCase { "NotJson", HttpServer::ok ("<html><body>Maintenance</body></html>"), 0, false,
                      "The update feed could not be read." },
        OutcomeCase { "WrongSchema", HttpServer::ok (R"({"schema": 2, "products": {}})"), 0, false,
                      "The update feed could not be read." },
        OutcomeCase { "HostileNesting", HttpServer::ok (std::string (1000000, '[')), 0, false,
                      "The update feed could not be read." },
        OutcomeCase { "ConnectionRefused", HttpServer::ok (validFeed), 0, true, "UNREACHABLE" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct DueCase
{
    const char* name;
    juce::int64 fetchedAgo;   // how long before now "fetchedAt" lies; `none` leaves it out
    juce::int64 attemptedAgo; // the same for "attemptedAt"
    bool enabled;
    bool fetches;
    friend std::ostream& operator<< (std::ostream& os, const DueCase& c) { return os << c.name; }
};

class DueRules
    : public ServiceTest
    , public ::testing::WithParamInterface<DueCase>
{
};

TEST_P (DueRules, StartAFetchOnlyWhenDue)
{
    const auto& c = GetParam();
    server.setReply ("/updates.json", HttpServer::ok (validFeed));

    if (c.fetchedAgo != none || c.attemptedAgo != none)
        env->writeFeedFile (updatetest::feed ("1.3.0"), c.fetchedAgo == none ? 0 : now - c.fetchedAgo,
                            c.attemptedAgo == none ? 0 : now - c.attemptedAgo);

    if (! c.enabled)
        env->writeText ("state.json", R"({"enabled": false})");

    auto& s = startService();
    EXPECT_EQ (checkAndFinish (s), c.fetches);
    EXPECT_EQ (server.requests().size(), c.fetches ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Service, DueRules,
    ::testing::Values (DueCase { "NoFiles", none, none, true, true },
                       DueCase { "Success19HoursAgo", 19 * hourMs, none, true, false },
                       DueCase { "SuccessOneMsShortOf20Hours", 20 * hourMs - 1, none, true, false },
                       DueCase { "Success20HoursAgo", 20 * hourMs, none, true, true },
                       DueCase { "Success20HoursAnd1msAgo", 20 * hourMs + 1, none, true, true },
                       DueCase { "SuccessStampedInTheFuture", -3 * hourMs, none, true, false },
                       DueCase { "AttemptOneMsShortOfAnHour", 21 * hourMs, hourMs - 1, true, false },
                       DueCase { "AttemptAnHourAgo", 21 * hourMs, hourMs, true, true },
                       DueCase { "AttemptInTheFuture", 21 * hourMs, -hourMs, true, false },
                       DueCase { "Disabled", none, none, false, false },
                       DueCase { "DisabledWithOldCache", 30 * hourMs, 30 * hourMs, false, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ServiceTest, FailedAttemptHoldsOffForAnHour)
{
    server.setReply ("/updates.json", HttpServer::status (404, "gone"));
    auto& s = startService();
    ASSERT_TRUE (checkAndFinish (s));

    hxupdate::pinClock (now + hourMs - 1);
    EXPECT_FALSE (checkAndFinish (s));

    hxupdate::pinClock (now + hourMs);
    EXPECT_TRUE (checkAndFinish (s));
    EXPECT_EQ (server.requests().size(), 2u);
}

TEST_F (ServiceTest, ClockSetBackWaitsUntil20HoursPastTheStamp)
{
    const auto stamp = now + 5 * hourMs;
    env->writeFeedFile (updatetest::feed ("1.3.0"), stamp, stamp);
    server.setReply ("/updates.json", HttpServer::ok (validFeed));
    auto& s = startService();

    hxupdate::pinClock (stamp + 20 * hourMs - 1);
    EXPECT_FALSE (checkAndFinish (s));

    hxupdate::pinClock (stamp + 20 * hourMs + 1);
    EXPECT_TRUE (checkAndFinish (s));
}

TEST_F (ServiceTest, DisabledChecksStillOfferTheCachedFeed)
{
    env->writeFeedFile (updatetest::feed ("1.3.0"), now - 30 * hourMs);
    env->writeText ("state.json", R"({"enabled": false})");

    auto& s = startService();
    EXPECT_FALSE (checkAndFinish (s));
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");
    EXPECT_FALSE (s.availableUpdate ("orvane", "1.3.0").isValid());
}

TEST_F (ServiceTest, AdoptsOnlyANewerCopyFromDisk)
{
    env->writeFeedFile (updatetest::feed ("1.3.0"), now);
    auto& s = startService();
    s.loadCache();
    ASSERT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");

    env->writeFeedFile (updatetest::feed ("1.4.0"), now - 1);
    s.loadCache();
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");

    env->writeFeedFile (updatetest::feed ("1.5.0"), now + 1);
    s.loadCache();
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.5.0");
}

TEST_F (ServiceTest, SkippedVersionIsNotOfferedUnlessCritical)
{
    env->writeFeedFile (updatetest::feed ("1.3.0"), now);
    auto& s = startService();
    ASSERT_FALSE (checkAndFinish (s));
    ASSERT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");

    env->writeText ("state.json", R"({"skipped": {"orvane": "1.3.0"}})");
    s.loadState();
    EXPECT_FALSE (s.availableUpdate ("orvane", "1.2.0").isValid());

    env->writeFeedFile (updatetest::feed ("1.3.0", true), now + 1);
    s.loadCache();
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.3.0");
}

// Another program holding the files' lock: opening an editor neither waits for it nor fetches;
// the check happens at the next open after the lock is free.
TEST_F (ServiceTest, AHeldFileLockPostponesTheCheck)
{
    server.setReply ("/updates.json", HttpServer::ok (validFeed));
    env->writeFeedFile (updatetest::feed ("1.3.0"), now - 21 * hourMs);
    auto& s = startService();

    {
        updatetest::LockHolder holder (env->folder());
        ASSERT_TRUE (holder.isHolding());

        updatetest::LockHolder::Watchdog watchdog (holder);
        s.checkIfDue();
        ASSERT_TRUE (watchdog.finish()) << "waited for the lock without bound";

        EXPECT_FALSE (s.isFetching());
        EXPECT_FALSE (s.availableUpdate ("orvane", "1.2.0").isValid()) << "nothing read, so nothing shown yet";
    }

    EXPECT_TRUE (checkAndFinish (s));
    EXPECT_EQ (s.availableUpdate ("orvane", "1.2.0").version, "1.4.0");
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (ServiceTest, ClosingTheLastPillCancelsAStalledFetch)
{
    server.setReply ("/updates.json", HttpServer::stall());
    env->writeFeedFile (updatetest::feed ("1.3.0"), now - 21 * hourMs);
    const auto before = env->file ("feed.json").loadFileAsString();

    // With a ten-minute time-out the request ends within the test only if closing cancels it.
    std::optional<juce::SharedResourcePointer<hxupdate::Service>> shared;
    shared.emplace();
    (*shared)->setConnectionTimeoutMs (600000);
    auto pill = std::make_unique<hxupdate::UpdatePill> ("orvane", "1.2.0", hxupdate::Style());
    shared.reset();
    ASSERT_TRUE (server.waitForRequests (1, 30000));

    pill.reset();

    EXPECT_TRUE (server.waitForHangUps (1, 30000));
    updatetest::pumpPending();
    EXPECT_EQ (env->file ("feed.json").loadFileAsString(), before);
}

TEST_F (ServiceTest, AServerThatNeverAnswersTimesOut)
{
    server.setReply ("/updates.json", HttpServer::stall());
    auto& s = startService();
    s.setConnectionTimeoutMs (1000);
    s.checkIfDue();
    ASSERT_TRUE (s.isFetching());

    ASSERT_TRUE (pumpUntil ([&] { return listener.calls == 1; }, 120000));
    EXPECT_EQ (s.getLastError(), unreachable());

    const auto file = env->readJson ("feed.json");
    EXPECT_EQ ((juce::int64) file["attemptedAt"], now);
    EXPECT_FALSE (file.hasProperty ("fetchedAt"));
}
} // namespace

namespace
{
struct FeedAddressCase
{
    const char* name;
    const char* variable;
    const char* expected; // "DEFAULT" for the site's own feed
    friend std::ostream& operator<< (std::ostream& os, const FeedAddressCase& c) { return os << c.name; }
};

class FeedAddress : public ::testing::TestWithParam<FeedAddressCase>
{
};

TEST_P (FeedAddress, EnvironmentOverridesOnlyWithAnAcceptableAddress)
{
    UpdateEnvironment env (GetParam().variable);
    const juce::String expected (GetParam().expected);

    EXPECT_EQ (hxupdate::Service::Fetcher::feedAddress(),
               expected == "DEFAULT" ? hxupdate::siteOrigin() + "/updates.json" : expected);
}

INSTANTIATE_TEST_SUITE_P (Service, FeedAddress,
                          ::testing::Values (FeedAddressCase { "Unset", "", "DEFAULT" },
                                             FeedAddressCase { "LoopbackWithPort", "  http://127.0.0.1:8080/u.json ",
                                                               "http://127.0.0.1:8080/u.json" },
                                             FeedAddressCase { "OtherHttps", "https://mirror.example/feed.json",
                                                               "https://mirror.example/feed.json" },
                                             FeedAddressCase { "PlainHttpElsewhere", "http://example.com/updates.json",
                                                               "DEFAULT" },
                                             FeedAddressCase { "Ftp", "ftp://halvex.audio/updates.json", "DEFAULT" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
