#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// The maker's site as scheme and host ("https://" + host, no trailing slash), fixed at build time.
juce::String siteOrigin();

// The host part of the site origin, for messages shown to people.
juce::String siteHost();

// Where the feed lives unless the environment points elsewhere.
juce::String defaultFeedUrl();

// Whether the program may fetch or open an address: any https address, and plain http only to this
// machine with a port or a path right after the host. Nothing is trimmed first.
bool acceptableUrl (const juce::String& url);

// Completes a site-relative address ("/...") against the site origin; anything else is returned as is.
juce::String absolute (const juce::String& url);
} // namespace hxupdate
