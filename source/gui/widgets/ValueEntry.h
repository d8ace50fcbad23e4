#pragma once

#include <juce_core/juce_core.h>

// How typed text and arrow keys become a knob's value: pure rules on plain values, so they can be
// checked without a knob.
namespace ValueEntry
{
enum class Outcome
{
    accepted, // a number within the range
    clamped,  // a number beyond the range: the nearer end is taken
    refused,  // not a number (or a number in another unit)
    empty,    // nothing typed: nothing changes
};

struct Result
{
    Outcome outcome = Outcome::empty;
    double value = 0.0; // the value to set, when accepted or clamped
};

// Reads a value typed for a control that runs from `minimum` to `maximum` in `unit` (which may be
// empty). Taken: an optional sign ('+', '-' or the typographic minus), digits with at most one
// decimal point (a decimal comma reads as a point), and optionally the unit after it, in any case,
// with or without a space: "-6", "+4.5 dB", "50%", "2,5". Anything else is refused: words, a second
// sign or point, exponents, another unit.
Result parse (const juce::String& text, double minimum, double maximum, const juce::String& unit);

// The value a key step moves to: the next multiple of `step` (counted from `minimum`) in the
// direction's sign, so a value between two grid lines goes to the nearer one first. Kept within the
// range; a step of 0 or less changes nothing.
double stepped (double value, double step, int direction, double minimum, double maximum) noexcept;
} // namespace ValueEntry
