/*
 * Paints the close control as a rounded outline and a stroked cross, both in the one colour given
 * at construction; hover strengthens the outline and brightens the cross, and a press nudges the
 * cross down.
 */
#include "CloseButton.h"

namespace hxupdate
{
CloseButton::CloseButton (juce::Colour crossColour, float radius)
    : juce::Button (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")))
    , colour (crossColour)
    , cornerRadius (radius)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CloseButton::~CloseButton() = default;

juce::Rectangle<float> CloseButton::crossArea (juce::Rectangle<float> bounds) noexcept
{
    // A 24 by 20 button gives 0.4 * 20 = 8, an 8-pixel square; a smaller side under 17.5 pixels
    // gets the 7-pixel floor instead.
    const auto side = juce::jmax (7.0f, 0.4f * juce::jmin (bounds.getWidth(), bounds.getHeight()));
    return bounds.withSizeKeepingCentre (side, side);
}

void CloseButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    // Inset by half a pixel so the 1-pixel outline lies wholly inside the bounds.
    const auto outline = bounds.reduced (0.5f);

    g.setColour (colour.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0x8c : 0x4c)));
    g.drawRoundedRectangle (outline, cornerRadius, 1.0f);

    const auto cross = crossArea (shouldDrawButtonAsDown ? bounds.translated (0.0f, 0.5f) : bounds);
    juce::Path path;
    path.startNewSubPath (cross.getTopLeft());
    path.lineTo (cross.getBottomRight());
    path.startNewSubPath (cross.getTopRight());
    path.lineTo (cross.getBottomLeft());

    g.setColour (shouldDrawButtonAsHighlighted ? colour.brighter (0.4f) : colour);
    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace hxupdate
