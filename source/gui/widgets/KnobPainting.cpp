#include "KnobPainting.h"

#include "gui/theme/Fonts.h"
#include "gui/theme/Paint.h"
#include "gui/theme/Palette.h"

namespace KnobPainting
{
namespace
{
constexpr auto twoPi = juce::MathConstants<float>::twoPi;

juce::Colour black (float alpha)
{
    return juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Colour white (float alpha)
{
    return juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// An opaque colour faded with the knob's enabled factor.
juce::Colour faded (juce::uint32 rgb, float enabled)
{
    return Hx::withAlphaFactor (juce::Colour (0xff000000 | rgb), enabled);
}

void radialLine (juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to, float thickness)
{
    g.drawLine ({ polar (centre, angle, from), polar (centre, angle, to) }, thickness);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

// Knurl lines or flutes evenly round the skirt, each coloured by its angle.
template <typename ColourAt>
void lines (juce::Graphics& g, juce::Point<float> centre, int count, float from, float to, float thickness,
            ColourAt colourAt)
{
    for (int k = 0; k < count; ++k)
    {
        const auto angle = twoPi * (float) k / (float) count;
        g.setColour (colourAt (angle));
        radialLine (g, centre, angle, from, to, thickness);
    }
}

void paintSteel (juce::Graphics& g, const BodyLook& look)
{
    const auto [cx, cy] = look.centre;
    const auto r = look.radius, e = look.enabled;

    g.setGradientFill ({ faded (0xd8d9db, e), cx - r, cy - r, faded (0x5b5d61, e), cx + r, cy + r, false });
    g.fillEllipse (circle (look.centre, r));
    lines (g, look.centre, 56, 0.86f * r, 0.99f * r, juce::jmax (0.022f * r, 0.6f),
           [e] (float) { return black (0.25f * e); });
    g.setColour (black (0.6f * e));
    g.drawEllipse (circle (look.centre, r), 0.9f);

    const auto c = 0.8f * r;
    Paint::softShadow (g, circle (look.centre, c).translated (0.0f, 0.05f * c), c, 0.5f * e, 0.1f * c, 0.05f * c);
    g.setGradientFill (
        { faded (0x4a4a4d, e), cx - 0.6f * c, cy - 0.9f * c, faded (0x060607, e), cx + 0.4f * c, cy + c, false });
    g.fillEllipse (circle (look.centre, c));
    g.setColour (white (0.22f * e));
    g.fillEllipse (cx - 0.64f * c, cy - 0.82f * c, 0.84f * c, 0.3f * c);
    g.setColour (black (0.7f * e));
    g.drawEllipse (circle (look.centre, c), 0.8f);

    g.setColour (white (0.95f * e));
    radialLine (g, look.centre, look.pointerAngle, 0.3f * c, 0.95f * c, juce::jmax (0.085f * c, 1.5f));
    g.setColour (Hx::withAlphaFactor (look.accent, e));
    g.fillEllipse (circle (polar (look.centre, look.pointerAngle, 0.62f * r), juce::jmax (0.07f * r, 1.4f)));
}

void paintSilver (juce::Graphics& g, const BodyLook& look)
{
    const auto [cx, cy] = look.centre;
    const auto r = look.radius, e = look.enabled;

    g.setGradientFill (
        { faded (0xf4f1e8, e), cx - 0.7f * r, cy - r, faded (0xb9b4a8, e), cx + 0.5f * r, cy + r, false });
    g.fillEllipse (circle (look.centre, r));
    lines (g, look.centre, 48, 0.84f * r, 0.99f * r, juce::jmax (0.028f * r, 0.7f),
           [e] (float) { return black (0.16f * e); });
    g.setColour (black (0.45f * e));
    g.drawEllipse (circle (look.centre, r), 1.0f);

    // A dished face: darker at the top, catching the light at the bottom.
    const auto c = 0.78f * r;
    const auto dishTop = Hx::withAlphaFactor (juce::Colour (0xffb9b4a8).brighter (0.25f), e);
    g.setGradientFill ({ dishTop, cx, cy - c, faded (0xf4f1e8, e), cx, cy + c, false });
    g.fillEllipse (circle (look.centre, c));
    g.setColour (white (0.55f * e));
    g.drawEllipse (circle (look.centre, c).translated (0.0f, 0.6f), 0.8f);

    g.setColour (faded (0x171717, e));
    radialLine (g, look.centre, look.pointerAngle, 0.18f * c, 0.96f * r, juce::jmax (0.075f * r, 1.6f));
}

void paintCap (juce::Graphics& g, const BodyLook& look, bool lightSkirt)
{
    const auto [cx, cy] = look.centre;
    const auto r = look.radius, e = look.enabled;

    g.setGradientFill ({ faded (lightSkirt ? 0xe4e5e6 : 0x3a3b3d, e), cx - 0.6f * r, cy - r,
                         faded (lightSkirt ? 0x6d6f72 : 0x0c0c0d, e), cx + 0.5f * r, cy + r, false });
    g.fillEllipse (circle (look.centre, r));
    lines (g, look.centre, 30, 0.8f * r, 0.985f * r, juce::jmax (0.045f * r, 0.8f),
           [e, lightSkirt] (float a)
           {
               // Dark flutes catch the light on one side only.
               return lightSkirt ? black (0.1f * e) : white (((std::cos (a + 0.8f) * 0.5f + 0.5f) * 0.1f + 0.05f) * e);
           });
    g.setColour (black (0.7f * e));
    g.drawEllipse (circle (look.centre, r), 1.0f);

    g.setColour (lightSkirt ? black (0.9f * e) : white (0.9f * e));
    radialLine (g, look.centre, look.pointerAngle, 0.78f * r, 0.99f * r, juce::jmax (0.07f * r, 1.4f));

    const auto c = 0.66f * r;
    Paint::softShadow (g, circle (look.centre, c).translated (0.0f, 0.06f * c), c, 0.45f * e, 0.12f * c, 0.05f * c);
    g.setGradientFill ({ Hx::withAlphaFactor (look.cap.brighter (0.45f), e), cx - 0.6f * c, cy - 0.8f * c,
                         Hx::withAlphaFactor (look.cap.darker (0.55f), e), cx + 0.6f * c, cy + c, false });
    g.fillEllipse (circle (look.centre, c));
    g.setColour (white (0.3f * e));
    g.fillEllipse (cx - 0.64f * c, cy - 0.8f * c, 0.92f * c, 0.38f * c);
    g.setColour (black (0.5f * e));
    g.drawEllipse (circle (look.centre, c), 0.8f);

    g.setColour (Hx::perceivedBrightness (look.cap) > 0.6f ? black (0.85f * e) : white (0.85f * e));
    radialLine (g, look.centre, look.pointerAngle, 0.25f * c, 0.92f * c, juce::jmax (0.09f * c, 1.2f));
}
} // namespace

juce::Point<float> polar (juce::Point<float> centre, float angle, float distance) noexcept
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

void paintScale (juce::Graphics& g, const HxKnob::Geometry& geometry, int tickCount, const juce::StringArray& legends,
                 juce::Colour legendColour, juce::Colour titleColour, bool onLight)
{
    const auto r = geometry.radius;
    const auto centre = geometry.centre;

    // Ticks keep their strength when the knob is disabled; the legends fade with the title.
    for (int i = 0; i < tickCount; ++i)
    {
        const auto angle = HxKnob::sweepStart + HxKnob::sweep * (float) i / (float) juce::jmax (1, tickCount - 1);
        const auto major = i % 2 == 0;
        g.setColour (legendColour.withAlpha ((juce::uint8) (major ? 0xf2 : 0x8c)));
        radialLine (g, centre, angle, 1.1f * r, (major ? 1.24f : 1.17f) * r, major ? 1.1f : 0.8f);
    }

    const auto count = legends.size();
    const auto fs = geometry.fontSize;
    const auto font = Fonts::engraved (fs);
    for (int j = 0; j < count; ++j)
    {
        const auto angle = count == 1 ? juce::MathConstants<float>::twoPi
                                      : HxKnob::sweepStart + HxKnob::sweep * (float) j / (float) (count - 1);
        const auto box =
            juce::Rectangle<float> (3.2f * fs, 1.2f * fs).withCentre (polar (centre, angle, 1.24f * r + 0.95f * fs));
        Paint::engrave (g, legends[j], box, titleColour, font, juce::Justification::centred, onLight, 0.02f);
    }
}

void paintBody (juce::Graphics& g, const BodyLook& look)
{
    const auto r = look.radius;
    Paint::softShadow (
        g, juce::Rectangle<float> (1.96f * r, 1.96f * r).withCentre (look.centre.translated (0.0f, 0.1f * r)), r,
        0.55f * look.enabled, 0.22f * r, 0.08f * r);

    switch (look.body)
    {
        case HxKnob::Body::steel:
        case HxKnob::Body::steel2:
            paintSteel (g, look);
            break;
        case HxKnob::Body::silver:
        case HxKnob::Body::silver2:
            paintSilver (g, look);
            break;
        case HxKnob::Body::capDark:
            paintCap (g, look, false);
            break;
        case HxKnob::Body::capLight:
            paintCap (g, look, true);
            break;
    }
}

void paintHalo (juce::Graphics& g, juce::Point<float> centre, float radius, float hover, bool onLight)
{
    g.setColour ((onLight ? juce::Colours::black : juce::Colours::white).withAlpha (0.07f * hover));
    g.drawEllipse (circle (centre, 1.15f * radius), 1.5f);
}

void paintMark (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, juce::Colour colour)
{
    g.setColour (colour);
    radialLine (g, centre, angle, 1.04f * radius, 1.3f * radius, 2.0f);
}

void paintApplied (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, juce::Colour colour)
{
    // The arc runs in the gap between the skirt and the scale's ticks, lit like a lamp: a faint glow
    // under a bright core.
    const auto arcRadius = 1.05f * radius;
    const auto thickness = juce::jmax (1.6f, 0.06f * radius);
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, HxKnob::sweepStart, angle, true);

    g.setColour (colour.withAlpha (0.3f));
    g.strokePath (arc,
                  juce::PathStrokeType (thickness + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    radialLine (g, centre, angle, 0.98f * radius, 1.28f * radius, 2.0f);
}

juce::Font readoutFont()
{
    return Fonts::mono (HxKnob::readoutFontSize);
}

float readoutTextWidth (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (readoutFont(), Paint::utf8 (text), 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::Rectangle<float> readoutBubble (float textWidth, juce::Point<float> centre, float radius, int componentWidth)
{
    const auto width = juce::jmin (textWidth + 14.0f, (float) componentWidth - 2.0f);
    const auto x =
        juce::jlimit (1.0f, juce::jmax (1.0f, (float) componentWidth - 1.0f - width), centre.x - width / 2.0f);
    return { x, centre.y - radius - 14.5f, width, 17.0f };
}

void paintReadout (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float radius,
                   int componentWidth)
{
    const auto shown = Paint::utf8 (text);
    const auto bubble = readoutBubble (readoutTextWidth (shown), centre, radius, componentWidth);
    const auto width = bubble.getWidth();

    Paint::softShadow (g, bubble, 5.0f, 0.35f, 3.0f, 1.5f);
    g.setColour (Hx::Palette::ink.withAlpha ((juce::uint8) 0xf0));
    g.fillRoundedRectangle (bubble, 5.0f);
    g.setColour (Hx::Palette::orange.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (bubble.getX() + 0.5f, bubble.getY() + 0.5f, juce::jmax (0.0f, width - 1.0f), 16.0f, 5.0f,
                            1.0f);
    g.setColour (Hx::Palette::orange);
    g.setFont (readoutFont());
    g.drawText (shown, bubble.toNearestInt(), juce::Justification::centred, false);
}
} // namespace KnobPainting
