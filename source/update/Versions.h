#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// Compares two dotted version strings part by part as integers: -1, 0 or +1. A leading "v" or "V"
// is ignored, missing parts count as 0 and a part's value is the run of digits it starts with, so
// "1.2" equals "1.2.0", "1.10" is above "1.9" and "2.0-beta" equals "2.0".
int compareVersions (const juce::String& a, const juce::String& b);
} // namespace hxupdate
