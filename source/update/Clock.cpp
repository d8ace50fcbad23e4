/*
 * Serves the update checker's clock: the wall clock, or a time pinned through pinClock while the
 * atomic holds nonzero.
 */
#include "Clock.h"

#include <atomic>

namespace hxupdate
{
namespace
{
std::atomic<juce::int64> pinnedMs { 0 };
}

juce::int64 nowMs()
{
    const auto pinned = pinnedMs.load();
    return pinned != 0 ? pinned : juce::Time::currentTimeMillis();
}

void pinClock (juce::int64 millisSinceEpoch)
{
    pinnedMs.store (millisSinceEpoch);
}
} // namespace hxupdate
