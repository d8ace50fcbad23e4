/*
 * Keeps the tooltip window in existence only while the mouse is in use. Every mouse event over the
 * owner or its descendants records the time and creates the window if there is none. The owner's
 * periodic look destroys it again. getWindow returns null between those times.
 */
#include "HoverTooltips.h"

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

HoverTooltips::HoverTooltips (juce::Component& ownerToServe)
    : owner (ownerToServe)
{
    // The true flag brings in events from every nested child too. The destructor removes the
    // listener, so the owner must outlive this object.
    owner.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener (this);
}

void HoverTooltips::mouseActiveAt (double now)
{
    lastActiveMs = now;
    if (! window.has_value())
        window.emplace (&owner);
}

void HoverTooltips::lookAt (double now, bool mouseOverOwner)
{
    if (! window.has_value())
        return;

    // Example: last activity at 1000 ms and a look at 3000 ms. The difference of 2000 reaches
    // restAfterMs, so a hidden window is dropped. A window that is showing a tip survives until
    // the mouse leaves.
    const auto rested = now - lastActiveMs >= restAfterMs && ! window->isVisible();
    if (! mouseOverOwner || rested)
        window.reset();
}

void HoverTooltips::look()
{
    lookAt (nowMs(), owner.isMouseOver (true));
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    mouseActiveAt (nowMs());
}

void HoverTooltips::mouseMove (const juce::MouseEvent&)
{
    mouseActiveAt (nowMs());
}

void HoverTooltips::mouseDrag (const juce::MouseEvent&)
{
    mouseActiveAt (nowMs());
}

void HoverTooltips::mouseDown (const juce::MouseEvent&)
{
    mouseActiveAt (nowMs());
}

void HoverTooltips::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    mouseActiveAt (nowMs());
}
