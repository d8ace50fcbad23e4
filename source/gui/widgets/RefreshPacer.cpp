#include "RefreshPacer.h"

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

RefreshPacer::RefreshPacer (juce::Component& ownerToPace, juce::Timer& timerToPace, int interval,
                            std::function<bool()> refreshToRun)
    : owner (ownerToPace)
    , ownerTimer (timerToPace)
    , intervalMs (interval)
    , refresh (std::move (refreshToRun))
{
    vblank.emplace (&owner, [this] { vblankAt (nowMs()); });
    owner.addMouseListener (this, true);
    ownerTimer.startTimer (intervalMs);
}

RefreshPacer::~RefreshPacer()
{
    owner.removeMouseListener (this);
    stopTimer();
}

void RefreshPacer::ownerTimerFired()
{
    if (pace != Pace::resting)
        run();
}

void RefreshPacer::vblankAt (double now)
{
    if (pace == Pace::resting)
        return; // a blank still on its way; the listener goes at the next look

    lastVBlankMs = now;
    if (pace != Pace::display)
    {
        pace = Pace::display;
        ownerTimer.stopTimer();
        startTimer (watchdogIntervalMs);
        lastRefreshMs = now - (double) intervalMs; // refresh at once: the timer's next call is gone
    }

    // Displays refresh at 60, 100 or 144 Hz: the first blank within a few milliseconds of the
    // interval keeps the refresh near its rate (33.3 ms at 60 Hz, 30 ms at 100 Hz, 34.7 ms at 144 Hz).
    if (now - lastRefreshMs >= (double) intervalMs - 5.0)
    {
        lastRefreshMs = now;
        run();
    }
}

void RefreshPacer::watchAt (double now)
{
    if (pace == Pace::resting)
    {
        // Let go of the blanks here, outside their own callback, where run() decided to rest.
        vblank.reset();
        if (refresh())
            wake();
        return;
    }

    if (pace == Pace::display && now - lastVBlankMs > vblanksLostAfterMs)
        handToOwnerTimer();
}

void RefreshPacer::wake()
{
    stillRefreshes = 0;
    if (pace != Pace::resting)
        return;

    if (! vblank.has_value())
        vblank.emplace (&owner, [this] { vblankAt (nowMs()); });
    handToOwnerTimer(); // until the first blank arrives
}

void RefreshPacer::run()
{
    if (refresh())
        stillRefreshes = 0;
    else if (++stillRefreshes >= stillRefreshesBeforeRest)
    {
        pace = Pace::resting;
        ownerTimer.stopTimer();
        startTimer (restingIntervalMs);
    }
}

void RefreshPacer::handToOwnerTimer()
{
    pace = Pace::timer;
    stopTimer();
    ownerTimer.startTimer (intervalMs);
}

void RefreshPacer::timerCallback()
{
    watchAt (nowMs());
}
