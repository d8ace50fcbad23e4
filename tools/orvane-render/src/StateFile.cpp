#include "StateFile.h"

#include "ParameterSettings.h"
#include "engine/StateCodec.h"

namespace render
{
namespace
{
constexpr juce::int64 largestStateBytes = 1 << 20;
constexpr size_t headerBytes = 8;

juce::Result corrupt (const juce::String& why)
{
    return juce::Result::fail ("corrupt state: " + why);
}

// The checks of the processor's own reader, one by one, each with its reason. The text is never
// parsed before it is known to be UTF-8 and shallow: JUCE's reader runs past text that stops inside
// a multi-byte character, and its parser recurses once per level of nesting.
juce::Result checkLayout (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    if (block.getSize() <= headerBytes)
        return corrupt ("too short for a saved state");
    if (juce::ByteOrder::littleEndianInt (bytes) != StateCodec::magic)
        return corrupt ("not a state block saved by the plug-in");

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0 || (size_t) length > block.getSize() - headerBytes)
        return corrupt ("its length field does not match the file (truncated?)");
    if (length > StateCodec::maximumTextBytes)
        return corrupt ("its text is far too long for a saved state");

    auto textLength = (size_t) length;
    while (textLength > 0 && bytes[headerBytes + textLength - 1] == 0)
        --textLength;
    if (textLength == 0 || ! StateCodec::isWellFormedUtf8 (bytes + headerBytes, textLength))
        return corrupt ("its text is not valid UTF-8");
    if (! StateCodec::nestingWithinLimit (bytes + headerBytes, textLength))
        return corrupt ("its XML nests too deeply");
    return juce::Result::ok();
}
} // namespace

juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& block)
{
    const auto name = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail (name + ": is a folder, not a state file");
    if (! file.existsAsFile())
        return juce::Result::fail (name + ": no such file");
    if (file.getSize() > largestStateBytes)
        return juce::Result::fail (name + ": corrupt state: far too large for a saved state");
    if (! file.loadFileAsData (block))
        return juce::Result::fail (name + ": cannot be read");
    return juce::Result::ok();
}

juce::Result checkStateBlock (const juce::MemoryBlock& block, juce::AudioProcessor& processor)
{
    if (const auto layout = checkLayout (block); layout.failed())
        return layout;

    const auto xml = StateCodec::decode (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return corrupt ("its XML does not parse");

    int known = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const Assignment assignment { child->getStringAttribute ("id"), child->getStringAttribute ("value") };
        if (findParameter (processor, assignment.id) == nullptr)
            continue; // a parameter of a later version: the processor skips it too
        ++known;
        if (! child->hasAttribute ("value"))
            continue; // the processor takes the parameter's default

        float normalised = 0.0f;
        if (const auto result = checkAssignment (processor, assignment, normalised); result.failed())
            return corrupt (result.getErrorMessage());
    }
    if (known == 0)
        return corrupt ("it holds none of the processor's parameters");
    return juce::Result::ok();
}
} // namespace render
