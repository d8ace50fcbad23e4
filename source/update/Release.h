#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// One product's release as read from the feed. A default-constructed record means "no update".
struct Release
{
    juce::String product;
    juce::String name;
    juce::String version;
    juce::String url;
    juce::String page;
    juce::String sha256;
    juce::String date;
    juce::int64 size = 0;
    juce::StringArray notes;
    bool critical = false;

    // Every consumer checks this before it shows, measures or opens a release: a product, a version
    // above 0 and a download address the program may open.
    bool isValid() const;
};

// A usable feed is an object with "schema" 1 and an object of "products".
bool isValidFeed (const juce::var& feed);

// The release of this platform's build of a product, or no release when the feed, the product's
// entry or its build is missing or unusable.
Release readRelease (const juce::var& feed, const juce::String& product);

// Whether a valid candidate is offered to someone running runningVersion who chose to skip
// skippedVersion (empty when none). A critical release is offered whatever was skipped.
bool isOffered (const Release& candidate, const juce::String& runningVersion, const juce::String& skippedVersion);
} // namespace hxupdate
