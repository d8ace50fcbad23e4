#include "engine/StateCodec.h"
#include "update/Addresses.h"
#include "update/JsonText.h"
#include "update/JsonWriter.h"
#include "update/Release.h"
#include "update/Versions.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as a release feed, and as pairs of version strings: nothing may crash, hang or
// overread; what was read must write out as text that reads back; a release that comes out valid
// must carry an address the program may open; version comparison must be a consistent order.
namespace
{
int sign (int x)
{
    return (x > 0) - (x < 0);
}

void checkVersions (const juce::String& a, const juce::String& b)
{
    const int ab = hxupdate::compareVersions (a, b);
    if (sign (ab) != -sign (hxupdate::compareVersions (b, a)) || hxupdate::compareVersions (a, a) != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The framework's string pool collects its garbage when 30 s have passed, which would make the
    // coverage, and so the fuzzing, depend on the clock: collect it here, after every input.
    const juce::ScopeGuard collectPooledStrings { [] { juce::StringPool::getGlobalPool().garbageCollect(); } };

    const auto feed = hxupdate::parseJson (data, size);

    // Whatever was read can be written so that it reads back (the cache file depends on it).
    if (! feed.isVoid())
    {
        const auto written = hxupdate::toCompactJson (feed);
        if (! hxupdate::isAcceptedJson (written.data(), written.size()) ||
            hxupdate::parseJson (written.data(), written.size()).isVoid())
            std::abort();
    }

    if (hxupdate::isValidFeed (feed))
    {
        const auto release = hxupdate::readRelease (feed, "orvane");
        if (release.isValid() && ! hxupdate::acceptableUrl (release.url))
            std::abort();
    }

    // The same bytes as two version strings, split at the first zero byte or in the middle.
    // Versions only ever come out of a parsed (so valid UTF-8) document; a juce::String built
    // from malformed UTF-8 is itself unsafe to read, so such inputs end here.
    const auto* text = reinterpret_cast<const char*> (data);
    const auto split = std::find (text, text + size, '\0');
    const auto middle = split != text + size ? split : text + size / 2;
    const auto secondStart = middle != text + size && *middle == '\0' ? middle + 1 : middle;
    if (! StateCodec::isWellFormedUtf8 (text, (size_t) (middle - text)) ||
        ! StateCodec::isWellFormedUtf8 (secondStart, (size_t) (text + size - secondStart)))
        return 0;
    const auto first = juce::String::fromUTF8 (text, (int) (middle - text));
    const auto second = juce::String::fromUTF8 (secondStart, (int) (text + size - secondStart));
    checkVersions (first, second);

    const auto address = hxupdate::absolute (first);
    if (hxupdate::acceptableUrl (address) && ! address.startsWithIgnoreCase ("http"))
        std::abort();
    return 0;
}
