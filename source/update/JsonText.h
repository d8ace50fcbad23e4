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

// The framework's parser takes time quadratic in the members of an object (each new key is looked
// up among the ones before) and in the distinct keys of a document (each is interned in a sorted
// pool), so both are capped; arrays too, to bound the memory a document can take. Far more than
// any feed or settings file holds.
inline constexpr int maxMembers = 1000; // per object or array
inline constexpr int maxKeys = 5000;    // in all objects of a document together
} // namespace JsonLimits

// Parses bytes from the network or disk as a UTF-8 JSON document (a leading byte-order mark is
// allowed). Returns void for text that is not valid UTF-8, not JSON, or beyond the limits above:
// nested so deeply that parsing it could exhaust the stack (the parser recurses once per level, and
// a hostile megabyte of "[" would otherwise crash whichever thread reads it), or with so many
// members that parsing it would take seconds.
juce::var parseJson (const void* data, size_t numBytes);

// Whether parseJson hands this text (without a byte-order mark) to the framework's parser.
bool isAcceptedJson (const char* text, size_t numBytes);
juce::var parseJson (const juce::MemoryBlock& bytes);

// A whole number from a JSON value: an integer, a double with no fraction, or text of at most 18
// digits. Anything else, including numbers beyond the 64-bit range (whose conversion would be
// undefined), gives `fallback`.
juce::int64 wholeNumber (const juce::var& value, juce::int64 fallback);
} // namespace hxupdate
