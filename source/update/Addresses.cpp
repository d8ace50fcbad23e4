#include "Addresses.h"

#ifndef ORVANE_UPDATE_ORIGIN
#error "ORVANE_UPDATE_ORIGIN must name the maker's site, e.g. \"https://halvex.audio\""
#endif

namespace hxupdate
{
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
} // namespace hxupdate
