/*
 * A clickable component that stays hidden until the shared Service offers an update for its
 * product. The constructor registers as a listener and asks the service to check; it does not call
 * refresh itself. Each updateInfoChanged calls refresh, which asks availableUpdate, shows or hides
 * the pill, sets its tooltip and reports visibility changes. A release inside the pill either
 * hands the release to onClick or opens a DetailsPanel over the parent. That panel's callbacks
 * close it or reload the state after a skip.
 */
#include "UpdatePill.h"

#include "DisplayText.h"

namespace hxupdate
{
UpdatePill::UpdatePill (const juce::String& productId, const juce::String& runningVersion, const Style& styleToUse)
    : product (productId)
    , currentVersion (runningVersion)
    , style (styleToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setVisible (false);
    service->addListener (this);
    service->checkIfDue();
}

UpdatePill::~UpdatePill()
{
    // The panel goes first, while the pill is still registered and whole.
    details.reset();
    service->removeListener (this);
}

juce::String UpdatePill::getText() const
{
    // "0.0.0" stands in only while no valid release is held.
    return style.label + " " + (release.isValid() ? singleLine (release.version) : juce::String ("0.0.0"));
}

int UpdatePill::getPreferredWidth() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (style.font.withHeight (12.4f), getText(), 0.0f, 0.0f);
    const auto measured = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
    // Example: text 60 px wide plus 20 of padding is 80, raised to the minimum of 96.
    return juce::jlimit (96, maxWidth, measured + 20);
}

void UpdatePill::refresh()
{
    const auto wasVisible = isVisible();
    release = service->availableUpdate (product, currentVersion);

    if (release.isValid())
    {
        setTooltip (singleLine (release.name) + " " + singleLine (release.version) + " is available (you have " +
                    currentVersion + "). Click for details.");
        setVisible (true);
    }
    else
    {
        setVisible (false);
    }

    repaint();

    // The callback fires only when visibility actually changed, not on every refresh.
    if (wasVisible != isVisible() && onVisibilityChange)
        onVisibilityChange();
}

void UpdatePill::updateInfoChanged()
{
    refresh();
}

void UpdatePill::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void UpdatePill::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void UpdatePill::mouseUp (const juce::MouseEvent& e)
{
    // A mouse-up arrives even when the button is released outside, so a press dragged off the pill
    // does nothing.
    const auto releasedInside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();

    if (! releasedInside || ! release.isValid())
        return;

    if (onClick)
        onClick (release);
    else
        showDetails();
}

void UpdatePill::paint (juce::Graphics& g)
{
    if (! release.isValid())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset keeps the rounded edge on pixel centres, and jmax keeps the size
    // non-negative on a tiny pill.
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (hovered ? style.pillFill.brighter (0.15f) : style.pillFill);
    // The radius is capped at half the height. Example: height 19 allows 9.5, so the default 4 is
    // used.
    g.fillRoundedRectangle (area, juce::jmin (area.getHeight() / 2.0f, style.cornerRadius));

    g.setColour (style.pillText);
    g.setFont (style.font.withHeight (juce::jmin (0.62f * area.getHeight(), style.font.getHeight())));
    g.drawFittedText (getText(), { 4, 0, getWidth() - 8, getHeight() }, juce::Justification::centred, 1, 0.7f);
}

void UpdatePill::showDetails()
{
    // Over the pill's parent, not the top-level window: the card then takes on the parent's
    // magnification, as everything else on a scaled faceplate does.
    auto* window = getParentComponent();
    if (window == nullptr)
        return;

    if (! release.isValid())
    {
        details.reset();
        return;
    }

    // A panel's delayed close must not take a newer panel with it, nor touch a deleted pill.
    const juce::Component::SafePointer<UpdatePill> self (this);
    // Each panel captures its own serial. A close from an older panel finds a newer serial and
    // leaves the current panel alone.
    const auto serial = ++detailsSerial;

    details = std::make_unique<DetailsPanel> (
        release, currentVersion, style,
        [self, serial]
        {
            if (self != nullptr && self->detailsSerial == serial)
                self->details.reset();
        },
        [self]
        {
            if (self != nullptr)
            {
                // Rereading "state.json" lets availableUpdate see the newly skipped version, so
                // refresh hides the pill unless the release is critical.
                self->service->loadState();
                self->refresh();
            }
        });

    details->setVisible (true);
    window->addChildComponent (*details);
    // The panel covers the whole parent, so it sits above every other child.
    details->setBounds (window->getLocalBounds());
    details->toFront (true);
}
} // namespace hxupdate
