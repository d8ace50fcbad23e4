#include "Addresses.h"

#ifndef ORVANE_UPDATE_ORIGIN
#error "ORVANE_UPDATE_ORIGIN must name the maker's site, e.g. \"https://halvex.audio\""
#endif

namespace hxupdate
{
namespace
{
// The authority ("host:port") of an absolute address, or empty.
juce::String authorityOf (const juce::String& url)
{
    const auto start = url.indexOf ("://");

    if (start < 0)
        return {};

    const auto rest = url.substring (start + 3);
    const auto end = rest.indexOfAnyOf ("/?#");
    return end >= 0 ? rest.substring (0, end) : rest;
}

// Whether a host written as a number is a public IPv4 address. Only the canonical dotted form
// counts; the shorthand forms a resolver also takes ("127.1", "2130706433", "0x7f.1") do not.
bool isPublicIpv4 (const juce::StringArray& labels)
{
    if (labels.size() != 4)
        return false;

    int octets[4] {};

    for (int i = 0; i < 4; ++i)
    {
        const auto& label = labels[i];

        if (label.isEmpty() || label.length() > 3 || ! label.containsOnly ("0123456789") ||
            (label.length() > 1 && label.startsWithChar ('0')) || label.getIntValue() > 255)
            return false;

        octets[i] = label.getIntValue();
    }

    const auto a = octets[0], b = octets[1], c = octets[2];
    const bool nonPublic = a == 0 || a == 10 || a == 127 || a >= 224 || (a == 100 && b >= 64 && b < 128) ||
                           (a == 169 && b == 254) || (a == 172 && b >= 16 && b < 32) ||
                           (a == 192 && b == 0 && c == 0) || (a == 192 && b == 168) ||
                           (a == 198 && (b == 18 || b == 19));
    return ! nonPublic;
}

// Whether a redirect's host is a public one: a name with a dot that is not reserved for local use,
// or a public IPv4 address. Numbers in brackets (IPv6) and user information are refused outright.
bool isPublicHost (const juce::String& authority)
{
    if (authority.isEmpty() || authority.containsChar ('@') || authority.startsWithChar ('['))
        return false;

    auto host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1);

    if (host.isEmpty() || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-") || ! host.containsChar ('.'))
        return false;

    juce::StringArray labels;
    labels.addTokens (host, ".", {});
    const auto& last = labels[labels.size() - 1];

    // A top-level label is never a number: this is an address, in some form.
    if (last.containsOnly ("0123456789") || last.startsWith ("0x"))
        return isPublicIpv4 (labels);

    for (auto* local : { "localhost", "local", "internal", "lan", "home.arpa" })
        if (host == local || host.endsWith ("." + juce::String (local)))
            return false;

    return true;
}
} // namespace

juce::String siteOrigin()
{
    return ORVANE_UPDATE_ORIGIN;
}

juce::String siteHost()
{
    return siteOrigin().fromFirstOccurrenceOf ("://", false, false);
}

juce::String defaultFeedUrl()
{
    return siteOrigin() + "/updates.json";
}

bool acceptableUrl (const juce::String& url)
{
    // Plain http is for a feed served from this machine while testing; the host must end right
    // where a port or a path begins, so "http://127.0.0.1.example.com" never qualifies.
    static constexpr const char* prefixes[] = { "https://", "http://127.0.0.1:", "http://127.0.0.1/",
                                                "http://localhost:", "http://localhost/" };

    for (auto* prefix : prefixes)
        if (url.startsWithIgnoreCase (prefix))
            return true;

    return false;
}

juce::String absolute (const juce::String& url)
{
    return url.startsWithChar ('/') ? siteOrigin() + url : url;
}

bool acceptableRedirect (const juce::String& url, bool localAllowed)
{
    // Nothing that a parser might read differently from us: no blanks, controls or backslashes.
    for (auto p = url.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c <= ' ' || c == 0x7f || c == '\\')
            return false;

    const auto authority = authorityOf (url);

    if (url.startsWithIgnoreCase ("https://") && isPublicHost (authority))
        return true;

    if (! localAllowed || ! acceptableUrl (url))
        return false;

    const auto host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    return host == "127.0.0.1" || host == "localhost";
}

juce::String resolveLocation (const juce::String& base, const juce::String& location)
{
    const auto reference = location.trim().upToFirstOccurrenceOf ("#", false, false);

    if (reference.isEmpty())
        return {};

    // An absolute reference: a scheme (a letter, then letters, digits, "+", "-" or ".") and a colon.
    const auto colon = reference.indexOfChar (':');

    if (colon > 0 && juce::CharacterFunctions::isLetter (reference[0]) &&
        reference.substring (0, colon).containsOnly (
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        return reference;

    const auto scheme = base.upToFirstOccurrenceOf ("://", false, false);

    if (reference.startsWith ("//"))
        return scheme + ":" + reference;

    const auto origin = scheme + "://" + authorityOf (base);
    auto path = base.substring (origin.length())
                    .upToFirstOccurrenceOf ("?", false, false)
                    .upToFirstOccurrenceOf ("#", false, false);

    if (path.isEmpty())
        path = "/";

    if (reference.startsWithChar ('/'))
        return origin + reference;

    if (reference.startsWithChar ('?'))
        return origin + path + reference;

    return origin + path.upToLastOccurrenceOf ("/", true, false) + reference;
}
} // namespace hxupdate
