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

// Whether a redirect may be followed to an address: https to a host that is not this machine or a
// private, link-local or otherwise non-public address written as a number (a name is not looked up).
// With localAllowed (the feed address was set for testing), also an acceptable address on this
// machine. Nothing is trimmed first.
bool acceptableRedirect (const juce::String& url, bool localAllowed);

// The address a redirect's Location names, resolved against the address that answered (RFC 3986
// references: absolute, "//host/...", "/path", "?query" or a path relative to the current folder;
// the fragment is dropped). Empty when there is nothing to resolve.
juce::String resolveLocation (const juce::String& base, const juce::String& location);
} // namespace hxupdate
