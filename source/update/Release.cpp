/*
 * Turns a parsed feed into one product's release record and decides whether that record is
 * offered. readRelease checks the feed's shape, then walks "products", the product's entry and its
 * platform build, copying and trimming each field. Whatever it builds must pass isValid, or it
 * returns a default record. isOffered then compares the candidate with the running and skipped
 * versions.
 */
#include "Release.h"

#include "JsonText.h"

#include "Addresses.h"
#include "Versions.h"

namespace hxupdate
{
namespace
{
// The only platform key this build reads.
constexpr auto platformKey = "mac";

juce::String text (const juce::var& object, const char* key)
{
    return object.getProperty (key, {}).toString();
}

bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}
} // namespace

bool Release::isValid() const
{
    // The version must rank above "0" under compareVersions, so an entry with version "0" counts
    // as no release.
    return product.isNotEmpty() && version.isNotEmpty() && compareVersions (version, "0") > 0 && acceptableUrl (url);
}

bool isValidFeed (const juce::var& feed)
{
    // wholeNumber accepts 1, 1.0 or the text "1" here. A missing or other value falls back to 0
    // and fails the check.
    return isObject (feed) && wholeNumber (feed.getProperty ("schema", 0), 0) == 1 &&
           isObject (feed.getProperty ("products", {}));
}

Release readRelease (const juce::var& feed, const juce::String& product)
{
    if (! isValidFeed (feed) || product.isEmpty())
        return {};

    const auto entry = feed["products"].getProperty (product, {});

    if (! isObject (entry))
        return {};

    const auto build = entry.getProperty (platformKey, {});

    if (! isObject (build))
        return {};

    Release r;
    r.product = product;
    // The product id is used only when the key is absent. A present but empty "name" stays empty.
    r.name = entry.hasProperty ("name") ? text (entry, "name") : product;
    r.page = absolute (text (entry, "page"));

    // Unlike the download url, which isValid requires, the page is optional: an unacceptable page
    // is dropped and the release is kept.
    if (! acceptableUrl (r.page))
        r.page = {};

    r.date = text (entry, "date");
    r.critical = static_cast<bool> (entry.getProperty ("critical", false));

    // Only an array is read. Each element is stringified and trimmed, and blank ones are dropped.
    if (const auto* notes = entry.getProperty ("notes", {}).getArray())
        for (const auto& note : *notes)
            if (const auto line = note.toString().trim(); line.isNotEmpty())
                r.notes.add (line);

    r.version = text (build, "version").trim();
    r.url = absolute (text (build, "url").trim());
    r.sha256 = text (build, "sha256").trim().toLowerCase();
    // A missing or non-whole size reads as 0.
    r.size = wholeNumber (build.getProperty ("size", 0), 0);

    return r.isValid() ? r : Release {};
}

bool isOffered (const Release& candidate, const juce::String& runningVersion, const juce::String& skippedVersion)
{
    if (compareVersions (candidate.version, runningVersion) <= 0)
        return false;

    if (candidate.critical)
        return true;

    // Example: with 2.1 skipped, a candidate 2.1 compares equal and is not offered, while 2.2 is.
    return skippedVersion.isEmpty() || compareVersions (skippedVersion, candidate.version) < 0;
}
} // namespace hxupdate
