#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// What the reader accepts, and so what the writer must stay within.
namespace JsonLimits
{
// Far deeper than any feed or settings file, far shallower than what a thread's stack can take.
inline constexpr int maxNesting = 256;

// The framework's parser accumulates an integer literal in 64 bits without an overflow check.
inline constexpr int maxIntegerDigits = 18;
} // namespace JsonLimits

// Parses bytes from the network or disk as a UTF-8 JSON document (a leading byte-order mark is
// allowed). Returns void for text that is not valid UTF-8, not JSON, or nested so deeply that
// parsing it could exhaust the stack: the parser recurses once per level, and a hostile megabyte of
// "[" would otherwise crash whichever thread reads it.
juce::var parseJson (const void* data, size_t numBytes);
juce::var parseJson (const juce::MemoryBlock& bytes);

// A whole number from a JSON value: an integer, a double with no fraction, or text of at most 18
// digits. Anything else, including numbers beyond the 64-bit range (whose conversion would be
// undefined), gives `fallback`.
juce::int64 wholeNumber (const juce::var& value, juce::int64 fallback);
} // namespace hxupdate
