#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace hxupdate
{
// Writes a value as compact JSON (no white space) that parseJson reads back as the same value:
// every control character in a string or key is escaped (\n, \t and the like, or \u00XX), as are
// DEL and any surrogate code point, so the text is plain well-formed UTF-8. Numbers keep their
// value: integers as digits (beyond 18 digits in exponent form, as the reader takes no longer
// literals), doubles in their shortest exact form. NaN, infinities, undefined, methods and
// anything else JSON cannot hold become null, as do containers nested deeper than the reader
// accepts. Works without recursion, so even a hostile value costs no stack.
std::string toCompactJson (const juce::var& value);
} // namespace hxupdate
