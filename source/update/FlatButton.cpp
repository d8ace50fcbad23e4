/*
 * Draws a flat rounded button. A press darkens the fill and hover brightens it. A fully
 * transparent fill gives a 1-pixel outline in the text colour instead, stronger on hover.
 */
#include "FlatButton.h"

namespace hxupdate
{
FlatButton::FlatButton (const juce::String& buttonText, juce::Colour fillColour, juce::Colour colourOfText,
                        juce::Font textFont, float radius)
    : juce::Button (buttonText)
    , fill (fillColour)
    , textColour (colourOfText)
    , font (textFont)
    , cornerRadius (radius)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FlatButton::~FlatButton() = default;

void FlatButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Inset by half a pixel so the 1-pixel outline falls on pixel centres inside the bounds; jmax
    // keeps a zero-sized button from getting a negative rectangle.
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    const auto colour = shouldDrawButtonAsDown          ? fill.darker (0.2f)
                        : shouldDrawButtonAsHighlighted ? fill.brighter (0.12f)
                                                        : fill;

    if (colour.getAlpha() != 0)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area, cornerRadius);
    }
    else
    {
        g.setColour (textColour.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0x8c : 0x4c)));
        g.drawRoundedRectangle (area, cornerRadius, 1.0f);
    }

    g.setColour (textColour);
    g.setFont (font);
    // Six pixels of padding each side; text that is too wide is squeezed to 80% width before it is
    // truncated.
    g.drawFittedText (getButtonText(), { 6, 0, getWidth() - 12, getHeight() }, juce::Justification::centred, 1, 0.8f);
}
} // namespace hxupdate
