/*
 * Implements the drawing kit declared in Paint.h: a repair step that re-reads byte-per-character
 * text as UTF-8 once it passes a strict validity check, two shadow helpers, a shared grain tile, a
 * screw head, the focus ring and engraved text. engrave passes its text through utf8 before
 * drawing either copy. innerShadow keeps its clip change inside a ScopedSaveState. grainTile
 * builds its image once and hands the same reference to every caller.
 */
#include "Paint.h"

#include "Palette.h"

namespace Paint
{
namespace
{
// A continuation byte has the pattern 10xxxxxx, so masking the top two bits leaves exactly 0x80;
// for example 0xA9 & 0xC0 = 0x80.
bool isContinuation (juce::uint8 byte) noexcept
{
    return (byte & 0xc0) == 0x80;
}

// Strict UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing above U+10FFFF,
// no sequence cut short.
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t numBytes) noexcept
{
    // Each pass consumes one whole sequence. The lead byte fixes its length and narrows the range
    // allowed for the second byte, which is where overlong, surrogate and out-of-range forms are
    // caught.
    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        size_t length = 1;
        juce::uint8 secondMin = 0x80, secondMax = 0xbf;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            if (lead == 0xe0)
                secondMin = 0xa0; // overlong below U+0800
            if (lead == 0xed)
                secondMax = 0x9f; // UTF-16 surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            if (lead == 0xf0)
                secondMin = 0x90; // overlong below U+10000
            if (lead == 0xf4)
                secondMax = 0x8f; // above U+10FFFF
        }
        else
            return false; // a stray continuation byte, C0/C1, or F5 and above

        // This runs before any bytes[i + k] read, so a sequence cut short at the end is rejected
        // rather than read past numBytes. It cannot underflow, because i < numBytes here.
        if (numBytes - i < length)
            return false;

        // With the default 0x80 to 0xbf range this also rejects a second byte that is not a
        // continuation. Example: E0 80 80 fails here because 0x80 < 0xa0.
        if (bytes[i + 1] < secondMin || bytes[i + 1] > secondMax)
            return false;

        // The third and fourth bytes only need to be continuation bytes.
        for (size_t k = 2; k < length; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;

        i += length;
    }

    return true;
}
} // namespace

juce::String utf8 (const juce::String& text)
{
    // First pass: a character above 0xFF means the text cannot be one byte per character, so it is
    // returned untouched. anyHigh notes whether any byte above 0x7F appears.
    bool anyHigh = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c > 0xff)
            return text;
        anyHigh = anyHigh || c > 0x7f;
    }

    // Pure ASCII reads the same either way, so it needs no repair.
    if (! anyHigh)
        return text;

    // Each character's code is one byte of the text as it was stored.
    std::string bytes;
    // The cast to uint8 loses nothing, since the first pass proved every code is at most 0xFF.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        bytes.push_back ((char) (juce::uint8) *p);

    // Genuine Latin-1 text survives here. For example, a lone "é" is byte E9, a three-byte lead
    // with only one byte left, so the check fails and the text comes back unchanged.
    if (! isWellFormedUtf8 (reinterpret_cast<const juce::uint8*> (bytes.data()), bytes.size()))
        return text;

    // Example: "Â·" is bytes C2 B7, a two-byte lead with an in-range second byte, and it decodes
    // to "·".
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float opacity, float spread,
                 float offsetY)
{
    // Layer k has alpha k/21 of the opacity (1 + 2 + ... + 6 = 21), so the six add up to it.
    for (int k = 1; k <= 6; ++k)
    {
        // Layer 1 grows by the full spread and layer 6 by spread / 6. With spread 3 that is 3.0
        // down to 0.5. The corner grows by the same amount, so each outline keeps the shape of the
        // last.
        const auto grow = spread * (float) (7 - k) / 6.0f;
        g.setColour (juce::Colours::black.withAlpha (opacity * (float) k / 21.0f));
        g.fillRoundedRectangle (area.translated (0.0f, offsetY).expanded (grow), cornerSize + grow);
    }
}

void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float opacity, int radius,
                  int offsetY)
{
    juce::Path clip;
    clip.addRoundedRectangle (area, cornerSize);

    // Everything between a generous outer frame and the recess: its shadow falls inwards.
    const auto outer = area.expanded (3.0f * (float) radius);
    juce::Path ring;
    ring.startNewSubPath (outer.getTopLeft());
    ring.lineTo (outer.getTopRight());
    ring.lineTo (outer.getBottomRight());
    ring.lineTo (outer.getBottomLeft());
    ring.closeSubPath();
    ring.addRoundedRectangle (area, cornerSize);
    // Even-odd filling makes the inner rounded rectangle a hole whatever the direction of its
    // subpath, so the ring is solid only outside the recess.
    ring.setUsingNonZeroWinding (false);

    // The clip to the recess is undone when the function returns, so only the shadow that spills
    // inwards ever reaches the caller's drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    juce::DropShadow (juce::Colours::black.withAlpha (opacity), radius, { 0, offsetY }).drawForPath (g, ring);
}

const juce::Image& grainTile()
{
    // A function-local static is built on the first call only; later calls return the same image.
    static const juce::Image tile = []
    {
        constexpr int size = 128;
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Random random (388829);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const auto v = random.nextFloat();
                // Alpha grows with the distance of v from 0.5. v = 0.5 gives a clear pixel, and v
                // = 0.75 gives (0.25 × 2 × 255) = 127 in white; values below 0.5 give black.
                const auto alpha = (juce::uint8) (std::abs (v - 0.5f) * 2.0f * 255.0f);
                image.setPixelAt (x, y, (v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            }
        }

        return image;
    }();

    return tile;
}

void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angleRadians)
{
    const auto head = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    // The dark disc is moved down a quarter radius and slightly enlarged, so it shows as a shadow
    // below the dome.
    g.fillEllipse (head.translated (0.0f, 0.25f * radius).expanded (0.12f * radius));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e9e6), centre + juce::Point (-0.5f, -0.6f) * radius,
                                             juce::Colour (0xff6f7074), centre + juce::Point (0.6f, 0.8f) * radius,
                                             false));
    g.fillEllipse (head);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.drawEllipse (head, juce::jmax (0.12f * radius, 0.6f));

    const auto length = 0.62f * radius;
    // The jmax floors keep the strokes visible on small heads. For radius 2, 0.44 becomes 0.8.
    const auto thickness = juce::jmax (0.22f * radius, 0.8f);
    const auto highlight = juce::jmax (0.35f * thickness, 0.4f);

    // Two slots at right angles form the cross. Each runs from centre - v to centre + v, so it is
    // 1.24 × radius long.
    for (const auto direction : { angleRadians, angleRadians + juce::MathConstants<float>::halfPi })
    {
        const juce::Point<float> v (length * std::cos (direction), length * std::sin (direction));
        const juce::Line<float> slot (centre - v, centre + v);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
        g.drawLine (slot, thickness);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        // The highlight is drawn down and right of the slot, offset by (0.4, 0.5) px.
        g.drawLine (slot.getStart().x + 0.4f, slot.getStart().y + 0.5f, slot.getEnd().x + 0.4f, slot.getEnd().y + 0.5f,
                    highlight);
    }
}

void focusRing (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (Hx::Palette::orange.withAlpha ((juce::uint8) 0xe6));
    // The 1.2 px stroke is centred on the path, so reducing the bounds by its half width (0.6)
    // keeps the whole ring inside bounds.
    g.drawRoundedRectangle (bounds.reduced (0.6f), 4.0f, 1.2f);
}

void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              const juce::Font& font, juce::Justification justification, bool lightPlate, float extraKerning)
{
    // The text is repaired once and reused for both copies.
    const auto repaired = utf8 (text);
    g.setFont (font.withExtraKerningFactor (extraKerning));

    g.setColour (lightPlate ? juce::Colours::white.withAlpha ((juce::uint8) 0x8c)
                            : juce::Colours::black.withAlpha ((juce::uint8) 0xa6));
    // The offset copy is drawn first, so the text drawn after it covers all but its lower fringe.
    g.drawText (repaired, area.translated (0.0f, lightPlate ? 0.8f : 0.9f), justification, false);

    g.setColour (colour);
    g.drawText (repaired, area, justification, false);
}
} // namespace Paint
