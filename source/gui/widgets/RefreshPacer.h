#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Paces an editor's periodic refresh, which reports whether what it shows is still changing.
//
// While something changes, the refresh runs every `interval`. On screen it rides on the display's
// vertical blanks (every one that comes at least `interval` after the last refresh): the windowing
// system wakes the message thread at every blank anyway, where a timer of its own would add thirty
// wake-ups a second. When blanks stop (no window, a hidden or minimised one, a host that shows no
// peer) a slow watchdog notices within a quarter of a second and hands the refresh to the owner's
// timer.
//
// Once half a second of refreshes has found nothing changing, the pacer rests: it lets go of the
// vertical blanks (a window with no listener and nothing to paint lets its display timer sleep)
// and stops the owner's timer, and looks for a change four times a second. A refresh that finds one,
// or the mouse pressed, dragged or wheeled over the owner, brings back the full rate at once.
class RefreshPacer
    : private juce::Timer
    , private juce::MouseListener
{
public:
    static constexpr int watchdogIntervalMs = 250;
    static constexpr double vblanksLostAfterMs = 100.0;
    static constexpr int stillRefreshesBeforeRest = 15;
    static constexpr int restingIntervalMs = 250;

    enum class Pace
    {
        timer,   // the owner's timer runs the refresh
        display, // the display's vertical blanks run it
        resting  // nothing changes: a slow look now and then
    };

    // `refresh` is what the owner's timer calls every `intervalMs` (it returns whether what it shows
    // changed or is still changing); `ownerTimer` is that timer, started here.
    RefreshPacer (juce::Component& owner, juce::Timer& ownerTimer, int intervalMs, std::function<bool()> refresh);
    ~RefreshPacer() override;

    // The owner's timer fired.
    void ownerTimerFired();
    // One vertical blank at `nowMs` (on the message thread, as the display delivers them).
    void vblankAt (double nowMs);
    // The pacer's own timer at `nowMs`: the watchdog's check, or while resting a look for a change.
    void watchAt (double nowMs);
    // Something starts moving: back to the full rate.
    void wake();

    Pace getPace() const noexcept { return pace; }
    // Whether the refresh rides on vertical blanks now.
    bool isPacedByDisplay() const noexcept { return pace == Pace::display; }
    // Whether the pacer is a vertical-blank listener of the owner's window now.
    bool isListeningToDisplay() const noexcept { return vblank.has_value(); }

private:
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override { wake(); }
    void mouseDrag (const juce::MouseEvent&) override { wake(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { wake(); }

    void run();
    void handToOwnerTimer();

    juce::Component& owner;
    juce::Timer& ownerTimer;
    const int intervalMs;
    std::function<bool()> refresh;
    std::optional<juce::VBlankAttachment> vblank;
    Pace pace = Pace::timer;
    int stillRefreshes = 0;
    double lastRefreshMs = 0.0, lastVBlankMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefreshPacer)
};
