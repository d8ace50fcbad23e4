/*
 * Draws the rack hardware from Paint's primitives: rack ears, wooden cheeks and lamp buttons. Each
 * routine paints layer over layer into its area, using colours from the Finish or the palette.
 * rackEar and woodCheek scope their clip and transform changes with ScopedSaveState, but the
 * colour or font set last is left on the graphics. rackEar builds on grainTile, phillips and
 * engrave; lampButton builds on softShadow and passes its caption through utf8.
 */
#include "PaintHardware.h"

#include "Art.h"
#include "Fonts.h"
#include "Paint.h"

namespace Paint
{
namespace
{
// Shorthands used throughout for black and white at an alpha byte.
juce::Colour black (juce::uint8 alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}
juce::Colour white (juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}
} // namespace

void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Hx::Finish& finish, bool leftEar,
              const juce::String& label, bool brandFont)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Lit from the outside: the outer edge is the brighter one.
    const auto bright = finish.ear.brighter (0.12f), dark = finish.ear.darker (0.25f);
    // The gradient runs across the ear's width, so the left ear is bright at x and the right ear
    // bright at x + w.
    g.setGradientFill (juce::ColourGradient::horizontal (leftEar ? bright : dark, x, leftEar ? dark : bright, x + w));
    g.fillRect (area);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        // The tile is anchored at the graphics origin rather than at the area, so the pattern does
        // not shift with the ear's position.
        g.setTiledImageFill (grainTile(), 0, 0, 0.06f);
        g.fillRect (area);
    }

    g.setColour (black (0x8c));
    // A 2 px dark line on the inner edge and a 1 px highlight on the outer edge.
    g.fillRect (leftEar ? juce::Rectangle<float> (x + w - 2.0f, y, 2.0f, h) : juce::Rectangle<float> (x, y, 2.0f, h));
    g.setColour (white (0x1a));
    g.fillRect (leftEar ? juce::Rectangle<float> (x, y, 1.0f, h) : juce::Rectangle<float> (x + w - 1.0f, y, 1.0f, h));

    const auto slotWidth = 0.46f * w;
    // Example: for h = 300, 0.12 × 300 = 36 is capped to 22, so the slot tops sit at y + 14 and y
    // + 264.
    const auto slotHeight = juce::jmin (0.12f * h, 22.0f);
    const auto cx = x + w / 2.0f;

    for (const auto slotTop : { y + 14.0f, y + h - 14.0f - slotHeight })
    {
        const juce::Rectangle<float> slot (cx - slotWidth / 2.0f, slotTop, slotWidth, slotHeight);
        g.setColour (black (0xd9));
        // A corner size of half the width gives the slots fully rounded ends.
        g.fillRoundedRectangle (slot, slotWidth / 2.0f);
        g.setColour (white (0x1f));
        g.drawRoundedRectangle (slot.translated (0.0f, 0.8f), slotWidth / 2.0f, 0.8f);

        // The screw sits 2 px above the slot centre on the left ear and 2 px below on the right,
        // with a different cross angle on each.
        phillips (g, { cx, slot.getCentreY() + (leftEar ? -2.0f : 2.0f) }, 0.42f * slotWidth, leftEar ? 0.35f : 1.1f);
    }

    // The label runs along the ear between the two slots; an ear too short for it gets none.
    const auto labelLength = h - 2.0f * (slotHeight + 30.0f);
    if (label.isEmpty() || labelLength <= 0.0f)
        return;

    const juce::Point<float> middle (cx, y + h / 2.0f);
    juce::Graphics::ScopedSaveState state (g);
    // The rotation is about the ear's middle: -90° on the left so the text reads upwards, +90° on
    // the right so it reads downwards. The text box, labelLength by w, then lies along the ear.
    g.addTransform (juce::AffineTransform::rotation ((leftEar ? -1.0f : 1.0f) * juce::MathConstants<float>::halfPi,
                                                     middle.x, middle.y));

    const auto font =
        brandFont ? Fonts::righteous (juce::jmin (slotWidth, 13.0f)) : Fonts::engraved (juce::jmin (0.4f * w, 11.0f));
    engrave (g, label, juce::Rectangle<float> (labelLength, w).withCentre (middle), finish.earLegend, font,
             juce::Justification::centred, Hx::perceivedBrightness (finish.ear) > 0.6f, brandFont ? 0.12f : 0.22f);
}

void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool leftCheek)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Path outline;
    // The flags are top-left, top-right, bottom-left, bottom-right. The left cheek rounds its
    // top-left and bottom-left corners; the right cheek passes all false and stays square.
    outline.addRoundedRectangle (x, y, w, h, 5.0f, 5.0f, leftCheek, false, leftCheek, false);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);

        if (const auto& wood = Art::wood(); wood.isValid())
            g.setTiledImageFill (wood, juce::roundToInt (x), 0, 1.0f);
        else
            g.setColour (Hx::Palette::walnut);
        g.fillRect (area);

        const auto outer = leftCheek ? x : x + w, inner = leftCheek ? x + w : x;
        // Two overlays on the wood inside the clip: light at the outer edge to dark at the inner
        // edge, then light at the top to dark at the bottom.
        g.setGradientFill (juce::ColourGradient::horizontal (white (0x2e), outer, black (0x73), inner));
        g.fillRect (area);

        g.setGradientFill (juce::ColourGradient::vertical (white (0x1a), y, black (0x40), y + h));
        g.fillRect (area);
    }

    g.setColour (black (0xb2));
    // The outline is stroked after the clip is restored, so both halves of the stroke show.
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void lampButton (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lampColour, bool on, bool hover,
                 bool pressed, const juce::String& caption)
{
    softShadow (g, area, 3.0f, 0.5f, 3.0f, 1.5f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3c3d40), area.getY(),
                                                       juce::Colour (0xff111112), area.getBottom()));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    // Example: a 20 px high area gives an inset of max (2.4, 2) = 2.4 and a face 15.2 px high.
    const auto inset = juce::jmax (0.12f * area.getHeight(), 2.0f);
    auto face = area.reduced (inset);
    if (pressed)
        face = face.translated (0.0f, 0.8f);

    juce::Colour top, bottom;
    if (on)
    {
        g.setColour (lampColour.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (face.expanded (3.0f), 4.0f);
        top = lampColour.brighter (0.5f);
        bottom = lampColour.darker (0.15f);
    }
    else
    {
        // Off lamps keep 55% of the saturation and are darkened strongly, so every cap colour has
        // a recognisable unlit state.
        const auto unlit = lampColour.withSaturation (lampColour.getSaturation() * 0.55f).darker (1.4f);
        top = unlit.brighter (0.25f);
        bottom = unlit.darker (0.4f);
    }
    // Both gradient ends take the alpha of lampColour, so a translucent lamp colour stays
    // translucent however it is shaded.
    top = top.withAlpha (lampColour.getAlpha());
    bottom = bottom.withAlpha (lampColour.getAlpha());

    g.setGradientFill (
        juce::ColourGradient (top, face.getCentreX(), face.getY(), bottom, face.getCentreX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, 2.0f);

    if (on)
    {
        // The last argument makes this gradient radial: it is centred mid-face and fades to clear
        // at the bottom-right corner.
        g.setGradientFill (juce::ColourGradient (white (0x8c), face.getCentreX(), face.getY() + face.getHeight() / 2.0f,
                                                 juce::Colours::white.withAlpha (0.0f), face.getRight(),
                                                 face.getBottom(), true));
        g.fillRoundedRectangle (face, 2.0f);
    }

    g.setColour (white (hover ? 0x4c : 0x2e));
    // The gloss covers the upper 42% of the face and is brighter on hover. The jmax calls keep its
    // size non-negative on tiny faces.
    g.fillRoundedRectangle (face.getX() + 1.0f, face.getY() + 0.5f, juce::jmax (0.0f, face.getWidth() - 2.0f),
                            juce::jmax (0.0f, 0.42f * face.getHeight() - 1.0f), 1.5f);

    g.setColour (black (0x99));
    g.drawRoundedRectangle (face, 2.0f, 0.8f);

    if (caption.isEmpty())
        return;

    if (on)
        g.setColour (Hx::perceivedBrightness (lampColour) > 0.6f ? juce::Colour (0xff1a1410) : juce::Colours::white);
    else
        g.setColour (white (0x8c));

    g.setFont (Fonts::engraved (juce::jmin (0.58f * face.getHeight(), 12.0f)).withExtraKerningFactor (0.1f));
    const juce::Rectangle<int> textArea (juce::roundToInt (face.getX()) + 2, juce::roundToInt (face.getY()),
                                         juce::roundToInt (face.getWidth()) - 4, juce::roundToInt (face.getHeight()));
    // The text area is inset 2 px on each side, and the caption stays on one line. Long captions
    // are squeezed horizontally to as little as 70% before JUCE shortens them.
    g.drawFittedText (utf8 (caption), textArea, juce::Justification::centred, 1, 0.7f);
}
} // namespace Paint
