#include "StateFile.h"

#include "ParameterSettings.h"
#include "engine/StateCodec.h"
#include "engine/StateMarkup.h"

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

// The checks of the processor's own reader, one by one, each with its reason. A file is held to
// its stated length: a shorter file was cut off.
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

    const auto text = StateCodec::textOf (block.getData(), block.getSize());
    if (! text.has_value())
        return corrupt ("its text cannot be read");

    // The first entry the processor would skip or clamp is reported, once the whole text has read.
    int known = 0;
    juce::String firstBadEntry;
    const auto problem = StateMarkup::scan (
        *text,
        [&] (const StateMarkup::Entry& entry)
        {
            const auto id = juce::String::fromUTF8 (entry.id.data(), (int) entry.id.size());
            if (! StateCodec::indexOf (entry.id).has_value() || findParameter (processor, id) == nullptr)
                return; // a parameter of a later version: the processor skips it too
            ++known;
            if (firstBadEntry.isNotEmpty())
                return;
            if (! entry.value.has_value())
            {
                firstBadEntry = id + " has no value";
                return;
            }
            const auto valueText = juce::String::fromUTF8 (entry.value->data(), (int) entry.value->size());
            float normalised = 0.0f;
            if (! StateCodec::parseNumber (*entry.value).has_value())
                firstBadEntry = id + " takes a number, not '" + valueText + "'";
            else if (const auto result = checkAssignment (processor, { id, valueText.trim() }, normalised);
                     result.failed())
                firstBadEntry = result.getErrorMessage();
        });

    if (problem.has_value())
        return corrupt (juce::String ("its XML does not parse: ") + problem->what + " at byte " +
                        juce::String ((juce::int64) (problem->offset + headerBytes)));
    if (firstBadEntry.isNotEmpty())
        return corrupt (firstBadEntry);
    if (known == 0)
        return corrupt ("it holds none of the processor's parameters");
    return juce::Result::ok();
}
} // namespace render
