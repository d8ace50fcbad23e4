/*
 * Tests the pure rules the updater applies to feed data: comparing versions, accepting download
 * and feed addresses, following redirects and resolving their Location values, judging a parsed
 * feed, reading one product's entry into a Release, and deciding whether a release is offered.
 * Each rule is a parameterised table of inputs and expected results, with a few single tests for
 * whole feeds.
 */
#include "support/UpdateEnvironment.h"
#include "update/Addresses.h"
#include "update/Release.h"
#include "update/Versions.h"

#include <gtest/gtest.h>

namespace
{
using hxupdate::Release;

// Two version strings and the expected sign of comparing a with b.
struct VersionCase
{
    const char* a;
    const char* b;
    int expected;
    friend std::ostream& operator<< (std::ostream& os, const VersionCase& c)
    {
        return os << '"' << c.a << "\" vs \"" << c.b << '"';
    }
};

class VersionComparison : public ::testing::TestWithParam<VersionCase>
{
};

// Checks both orders, so the comparison must be antisymmetric: 1 one way, -1 the other, 0 both
// ways.
TEST_P (VersionComparison, OrdersBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ (hxupdate::compareVersions (c.a, c.b), c.expected);
    EXPECT_EQ (hxupdate::compareVersions (c.b, c.a), -c.expected);
}

// The cases expect missing parts to count as zero ("1.2" equals "1.2.0") and parts to compare as
// numbers ("1.10" beats "1.9"). Trailing text is ignored, as are one leading v or V and
// surrounding spaces, while "vv1", "beta" and "" all equal "0". An empty part counts as 0 ("1..2"
// equals "1.0.2"), and a part larger than 2^32 still compares correctly.
INSTANTIATE_TEST_SUITE_P (Rules, VersionComparison,
                          ::testing::Values (VersionCase { "1.2", "1.2.0", 0 }, VersionCase { "1.10", "1.9", 1 },
                                             VersionCase { "2.0-beta", "2.0", 0 }, VersionCase { "1.3rc1", "1.3", 0 },
                                             VersionCase { "v1.3", "1.2.9", 1 }, VersionCase { "V2", "2.0", 0 },
                                             VersionCase { " 1.2 ", "1.2", 0 }, VersionCase { "vv1", "0", 0 },
                                             VersionCase { "07", "7", 0 }, VersionCase { "1.2.3", "1.2.4", -1 },
                                             VersionCase { "1..2", "1.2", -1 }, VersionCase { "1..2", "1.0.2", 0 },
                                             VersionCase { "rc1.5", "0.5", 0 }, VersionCase { "", "0", 0 },
                                             VersionCase { "v", "0", 0 }, VersionCase { "beta", "0", 0 },
                                             VersionCase { "0.0", "0", 0 },
                                             VersionCase { "99999999999999999999999", "4294967296", 1 }));

struct AddressCase
{
    const char* url;
    bool acceptable;
    friend std::ostream& operator<< (std::ostream& os, const AddressCase& c) { return os << '"' << c.url << '"'; }
};

class AddressRule : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (AddressRule, AcceptsOnlyHttpsOrLocalHttp)
{
    EXPECT_EQ (hxupdate::acceptableUrl (GetParam().url), GetParam().acceptable);
}

INSTANTIATE_TEST_SUITE_P (
    Rules, AddressRule,
    ::testing::Values (
        AddressCase { "https://halvex.audio/orvane.dmg", true },
        AddressCase { "HTTPS://HALVEX.AUDIO/ORVANE.DMG", true },
        AddressCase { "http://127.0.0.1:8080/updates.json", true },
        AddressCase { "http://127.0.0.1/updates.json", true }, AddressCase { "http://localhost:1/", true },
        AddressCase { "http://localhost/x", true }, AddressCase { "http://127.0.0.1", false },
        AddressCase { "http://localhost", false }, AddressCase { "http://127.0.0.10/x", false },
        AddressCase { "http://127.0.0.1.example.com/x", false }, AddressCase { "http://localhost.example.com/", false },
        AddressCase { "http://halvex.audio/orvane.dmg", false }, AddressCase { "ftp://halvex.audio/orvane.dmg", false },
        AddressCase { " https://halvex.audio/orvane.dmg", false }, AddressCase { "file:///etc/passwd", false },
        AddressCase { "javascript:alert(1)", false }, AddressCase { "", false }));

struct RedirectCase
{
    const char* url;
    bool followed;      // as the shipped program sees it
    bool followedLocal; // with the feed address set for testing
    friend std::ostream& operator<< (std::ostream& os, const RedirectCase& c) { return os << '"' << c.url << '"'; }
};

class RedirectRule : public ::testing::TestWithParam<RedirectCase>
{
};

// A redirect must not lead the request to plain http or into the user's own network.
TEST_P (RedirectRule, FollowsOnlyHttpsToPublicHosts)
{
    // The second argument turns on the local mode used when the feed address is set for testing.
    EXPECT_EQ (hxupdate::acceptableRedirect (GetParam().url, false), GetParam().followed);
    EXPECT_EQ (hxupdate::acceptableRedirect (GetParam().url, true), GetParam().followedLocal);
}

INSTANTIATE_TEST_SUITE_P (
    Rules, RedirectRule,
    ::testing::Values (
        RedirectCase { "https://cdn.halvex.audio/updates.json", true, true },
        RedirectCase { "HTTPS://CDN.HALVEX.AUDIO:8443/u.json?x=1", true, true },
        RedirectCase { "https://cafe.de./feed", true, true },
        RedirectCase { "https://93.184.216.34/u.json", true, true },
        RedirectCase { "https://172.32.0.1/u.json", true, true },
        RedirectCase { "http://cdn.halvex.audio/updates.json", false, false },
        RedirectCase { "ftp://cdn.halvex.audio/updates.json", false, false },
        RedirectCase { "file:///etc/passwd", false, false }, RedirectCase { "https://127.0.0.1/u.json", false, true },
        RedirectCase { "http://127.0.0.1:8080/u.json", false, true },
        RedirectCase { "http://localhost/u.json", false, true }, RedirectCase { "http://127.0.0.2:80/", false, false },
        RedirectCase { "https://localhost/u.json", false, true },
        RedirectCase { "https://printer.localhost/", false, false },
        RedirectCase { "https://nas.local/u.json", false, false }, RedirectCase { "https://router/", false, false },
        RedirectCase { "https://10.1.2.3/u.json", false, false },
        RedirectCase { "https://172.16.0.1/u.json", false, false },
        RedirectCase { "https://192.168.1.1:443/", false, false },
        RedirectCase { "https://169.254.169.254/latest/", false, false },
        RedirectCase { "https://100.64.0.1/", false, false }, RedirectCase { "https://0.0.0.0/", false, false },
        RedirectCase { "https://224.0.0.1/", false, false }, RedirectCase { "https://127.1/", false, false },
        RedirectCase { "https://2130706433/", false, false }, RedirectCase { "https://0x7f.0.0.1/", false, false },
        RedirectCase { "https://010.0.0.1/", false, false }, RedirectCase { "https://[::1]/", false, false },
        RedirectCase { "https://[2001:db8::1]/", false, false },
        RedirectCase { "https://halvex.audio@10.0.0.1/", false, false },
        RedirectCase { "https://halvex.audio\\@10.0.0.1/", false, false },
        RedirectCase { "https://halvex.audio/ x", false, false },
        RedirectCase { " https://halvex.audio/", false, false }, RedirectCase { "https:///path", false, false },
        RedirectCase { "", false, false }));

struct LocationCase
{
    const char* base;
    const char* location;
    const char* resolved;
    friend std::ostream& operator<< (std::ostream& os, const LocationCase& c) { return os << '"' << c.location << '"'; }
};

class LocationResolution : public ::testing::TestWithParam<LocationCase>
{
};

// Resolves a Location value against the address that gave the redirect, not against the first
// address requested.
TEST_P (LocationResolution, ResolvesAgainstTheAnsweringAddress)
{
    EXPECT_EQ (hxupdate::resolveLocation (GetParam().base, GetParam().location), GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P (
    Rules, LocationResolution,
    ::testing::Values (
        LocationCase { "https://a.example/x/feed.json", "https://b.example/y.json", "https://b.example/y.json" },
        LocationCase { "https://a.example/x/feed.json", "//b.example/y.json", "https://b.example/y.json" },
        LocationCase { "https://a.example:8443/x/feed.json?v=1", "/y.json", "https://a.example:8443/y.json" },
        LocationCase { "https://a.example/x/feed.json?v=1", "?v=2", "https://a.example/x/feed.json?v=2" },
        LocationCase { "https://a.example/x/feed.json", "y.json", "https://a.example/x/y.json" },
        LocationCase { "https://a.example", "y.json", "https://a.example/y.json" },
        LocationCase { "http://127.0.0.1:8/u.json", " /hop1#top ", "http://127.0.0.1:8/hop1" },
        LocationCase { "https://a.example/x", "HTTP://b.example/", "HTTP://b.example/" },
        LocationCase { "https://a.example/x", "", "" }, LocationCase { "https://a.example/x", "#f", "" }));

struct FeedCase
{
    const char* name;
    const char* json;
    bool valid;
    friend std::ostream& operator<< (std::ostream& os, const FeedCase& c) { return os << c.name; }
};

class FeedValidity : public ::testing::TestWithParam<FeedCase>
{
};

// Judges the parsed JSON as a whole; readRelease below also rejects a feed that fails this.
TEST_P (FeedValidity, JudgesTheWholeFeed)
{
    EXPECT_EQ (hxupdate::isValidFeed (juce::JSON::parse (GetParam().json)), GetParam().valid);
}

// schema must be exactly 1, as a number or as text, and products must be an object inside a
// top-level object; schema 2, 1.5 and 1e300 are all refused.
INSTANTIATE_TEST_SUITE_P (
    Rules, FeedValidity,
    ::testing::Values (FeedCase { "Minimal", R"({"schema": 1, "products": {}})", true },
                       FeedCase { "SchemaAsText", R"({"schema": "1", "products": {}})", true },
                       FeedCase { "Schema2", R"({"schema": 2, "products": {}})", false },
                       FeedCase { "NoSchema", R"({"products": {}})", false },
                       FeedCase { "ProductsArray", R"({"schema": 1, "products": []})", false },
                       FeedCase { "NoProducts", R"({"schema": 1})", false },
                       FeedCase { "TopLevelArray", R"([{"schema": 1, "products": {}}])", false },
                       FeedCase { "SchemaBeyondInt64", R"({"schema": 1e300, "products": {}})", false },
                       FeedCase { "SchemaFraction", R"({"schema": 1.5, "products": {}})", false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Reads the feed built by updatetest::feed; the version's spaces are trimmed, the site-relative
// download becomes an https address under siteOrigin(), and a missing page stays empty.
TEST (ReadRelease, ReadsEveryFieldOfThePlatformBuild)
{
    const auto r = hxupdate::readRelease (updatetest::feed (" 1.3.0 "), "orvane");

    ASSERT_TRUE (r.isValid());
    EXPECT_EQ (r.product, "orvane");
    EXPECT_EQ (r.name, "Orvane");
    EXPECT_EQ (r.version, "1.3.0");
    EXPECT_EQ (r.url, hxupdate::siteOrigin() + "/downloads/Orvane.dmg");
    EXPECT_TRUE (r.url.startsWith ("https://"));
    EXPECT_EQ (r.sha256, "abcdef");
    EXPECT_EQ (r.size, 123456);
    EXPECT_EQ (r.date, "2025-03-01");
    EXPECT_FALSE (r.critical);
    EXPECT_EQ (r.notes, juce::StringArray ({ "Faster meters", "Fixed a crash" }));
    EXPECT_TRUE (r.page.isEmpty());
}

struct EntryCase
{
    const char* name;
    const char* productJson; // the "orvane" entry of the feed
    bool valid;
    const char* expectedName;
    const char* expectedPage;
    int expectedNotes;
    friend std::ostream& operator<< (std::ostream& os, const EntryCase& c) { return os << c.name; }
};

class ProductEntry : public ::testing::TestWithParam<EntryCase>
{
};

// An invalid release must also carry no product, version or address, so it cannot be offered by
// mistake.
TEST_P (ProductEntry, YieldsTheExpectedRelease)
{
    const auto& c = GetParam();
    const auto json = juce::String (R"({"schema": 1, "products": {"orvane": )") + c.productJson + "}}";
    const auto r = hxupdate::readRelease (juce::JSON::parse (json), "orvane");

    ASSERT_EQ (r.isValid(), c.valid);

    if (! c.valid)
    {
        EXPECT_TRUE (r.product.isEmpty() && r.version.isEmpty() && r.url.isEmpty());
        return;
    }

    EXPECT_EQ (r.name, c.expectedName);
    // ORIGIN in the table stands for siteOrigin(), which is not known when the table is written.
    EXPECT_EQ (r.page, juce::String (c.expectedPage).replace ("ORIGIN", hxupdate::siteOrigin()));
    EXPECT_EQ (r.notes.size(), c.expectedNotes);
}

// The cases expect the entry's "mac" object to be the build that is read. A version needs a
// nonzero digit, and the download must be https or site-relative. A missing name falls back to the
// product key but an empty one stays empty. A page is kept when https, resolved when it starts
// with "/", and dropped otherwise. Notes must be an array, and blank strings in it are dropped.
INSTANTIATE_TEST_SUITE_P (
    Rules, ProductEntry,
    ::testing::Values (
        EntryCase { "NoPlatformBuild", R"({"name": "Orvane", "win": {"version": "2.0", "url": "https://h/x"}})", false,
                    "", "", 0 },
        EntryCase { "PlatformNotObject", R"({"mac": "2.0"})", false, "", "", 0 },
        EntryCase { "VersionZero", R"({"mac": {"version": "0", "url": "https://h/x"}})", false, "", "", 0 },
        EntryCase { "VersionZeros", R"({"mac": {"version": "0.0.0", "url": "https://h/x"}})", false, "", "", 0 },
        EntryCase { "VersionWithoutDigits", R"({"mac": {"version": "beta", "url": "https://h/x"}})", false, "", "", 0 },
        EntryCase { "PlainHttpDownload", R"({"mac": {"version": "2.0", "url": "http://example.com/x"}})", false, "", "",
                    0 },
        EntryCase { "NoDownload", R"({"mac": {"version": "2.0"}})", false, "", "", 0 },
        EntryCase { "MinimalEntry", R"({"mac": {"version": "2.0", "url": "/x.dmg"}})", true, "orvane", "", 0 },
        EntryCase { "SiteRelativePage", R"({"page": "/news", "mac": {"version": "2.0", "url": "/x"}})", true, "orvane",
                    "ORIGIN/news", 0 },
        EntryCase { "BareFileNamePage", R"({"page": "news.html", "mac": {"version": "2.0", "url": "/x"}})", true,
                    "orvane", "", 0 },
        EntryCase { "PlainHttpPage", R"({"page": "http://example.com/", "mac": {"version": "2.0", "url": "/x"}})", true,
                    "orvane", "", 0 },
        EntryCase { "AbsolutePage", R"({"page": "https://x.org/p", "mac": {"version": "2.0", "url": "/x"}})", true,
                    "orvane", "https://x.org/p", 0 },
        EntryCase { "NotesAsString", R"({"notes": "Faster", "mac": {"version": "2.0", "url": "/x"}})", true, "orvane",
                    "", 0 },
        EntryCase { "BlankNotes", R"({"notes": ["", "   ", "Real"], "mac": {"version": "2.0", "url": "/x"}})", true,
                    "orvane", "", 1 },
        EntryCase { "EmptyName", R"({"name": "", "mac": {"version": "2.0", "url": "/x"}})", true, "", "", 0 },
        // A size no 64-bit integer holds (found by fuzzing) is no size, not undefined behaviour.
        EntryCase { "SizeBeyondInt64", R"({"mac": {"version": "2.0", "url": "/x", "size": 1.2345e74}})", true, "orvane",
                    "", 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// An empty or unknown product key gives an invalid release, as does a feed whose schema is changed
// to 2.
TEST (ReadRelease, NeedsAValidFeedAndAProduct)
{
    EXPECT_FALSE (hxupdate::readRelease (updatetest::feed ("1.3.0"), "").isValid());
    EXPECT_FALSE (hxupdate::readRelease (updatetest::feed ("1.3.0"), "missing").isValid());

    auto schema2 = updatetest::feed ("1.3.0");
    schema2.getDynamicObject()->setProperty ("schema", 2);
    EXPECT_FALSE (hxupdate::readRelease (schema2, "orvane").isValid());
}

struct OfferCase
{
    const char* version;
    bool critical;
    const char* skipped;
    bool offered;
    friend std::ostream& operator<< (std::ostream& os, const OfferCase& c)
    {
        return os << c.version << (c.critical ? " critical" : "") << ", skipped \"" << c.skipped << '"';
    }
};

class OfferRule : public ::testing::TestWithParam<OfferCase>
{
};

// Every case is judged against running version 1.2.0 and the skipped version given as text.
TEST_P (OfferRule, DecidesForRunningVersion120)
{
    const auto& c = GetParam();
    Release candidate;
    candidate.product = "orvane";
    candidate.version = c.version;
    candidate.url = "https://halvex.audio/x";
    candidate.critical = c.critical;

    EXPECT_EQ (hxupdate::isOffered (candidate, "1.2.0", c.skipped), c.offered);
}

// A release must be newer than 1.2.0. A skip at or above its version ("1.3" and "1.4" both cover
// 1.3.0) hides it unless it is critical, and a skip below it ("1.2.5") does not. A critical
// release ignores skips but is still never offered when it is not newer, as 1.1.9 shows.
INSTANTIATE_TEST_SUITE_P (
    Rules, OfferRule,
    ::testing::Values (OfferCase { "1.3.0", false, "", true }, OfferCase { "1.3.0", false, "1.3.0", false },
                       OfferCase { "1.3.0", false, "1.3", false }, OfferCase { "1.3.0", false, "1.2.5", true },
                       OfferCase { "1.3.0", false, "1.4", false }, OfferCase { "1.3.0", true, "1.4", true },
                       OfferCase { "1.3.0", true, "1.3.0", true }, OfferCase { "1.2", false, "", false },
                       OfferCase { "1.1.9", true, "", false }));
} // namespace
