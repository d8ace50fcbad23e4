#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// An editor's tooltip window (JUCE's own, parented to the owner, JUCE's default delay), kept only
// while someone uses the mouse over the owner. JUCE's window asks the display server where the
// mouse is eight times a second for as long as it exists; this one comes when the mouse enters,
// moves, drags, presses or wheels over the owner or anything inside it, and goes at the owner's
// next look once the mouse has left, or has rested two seconds with no tip showing (a tip due
// shows after JUCE's delay, well within that, and stays while the mouse rests on its control).
class HoverTooltips : private juce::MouseListener
{
public:
    static constexpr double restAfterMs = 2000.0;

    explicit HoverTooltips (juce::Component& owner);
    ~HoverTooltips() override;

    // The mouse used over the owner at `nowMs`.
    void mouseActiveAt (double nowMs);
    // The owner's periodic look at `nowMs`, outside any mouse event; `mouseOverOwner` tells whether
    // the mouse is over the owner or anything inside it.
    void lookAt (double nowMs, bool mouseOverOwner);
    // The same, now, with the mouse where it is.
    void look();

    // The window, while there is one.
    juce::TooltipWindow* getWindow() noexcept { return window.has_value() ? &*window : nullptr; }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    juce::Component& owner;
    std::optional<juce::TooltipWindow> window;
    double lastActiveMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverTooltips)
};
