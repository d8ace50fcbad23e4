#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// The time the update checker stamps into its files and compares them with: milliseconds since
// 1970-01-01 UTC.
juce::int64 nowMs();

// Freezes nowMs() at the given time so the due rules can be checked without waiting; 0 returns to
// the wall clock. Meant for tests.
void pinClock (juce::int64 millisSinceEpoch);
} // namespace hxupdate
