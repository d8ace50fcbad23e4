#include "Versions.h"

#include <limits>
#include <vector>

namespace hxupdate
{
namespace
{
// The value of the digits a part starts with; parts that start with anything else are 0. Absurdly
// long numbers saturate instead of wrapping, so they still sort above every ordinary one.
juce::int64 leadingNumber (const juce::String& part)
{
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10;
    juce::int64 value = 0;

    for (auto p = part.getCharPointer(); juce::CharacterFunctions::isDigit (*p); ++p)
        value = value >= limit ? std::numeric_limits<juce::int64>::max() : value * 10 + (*p - '0');

    return value;
}

std::vector<juce::int64> versionParts (juce::String v)
{
    v = v.trim();

    if (v.startsWithIgnoreCase ("v"))
        v = v.substring (1);

    std::vector<juce::int64> parts;

    if (v.isEmpty())
        return parts;

    juce::StringArray pieces;
    pieces.addTokens (v, ".", {});

    for (const auto& piece : pieces)
        parts.push_back (leadingNumber (piece));

    return parts;
}
} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto left = versionParts (a);
    const auto right = versionParts (b);

    for (size_t i = 0; i < std::max (left.size(), right.size()); ++i)
    {
        const auto l = i < left.size() ? left[i] : 0;
        const auto r = i < right.size() ? right[i] : 0;

        if (l != r)
            return l < r ? -1 : 1;
    }

    return 0;
}
} // namespace hxupdate
