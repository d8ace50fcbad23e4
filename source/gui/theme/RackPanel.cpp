/*
 * Draws a rack faceplate once into a cached picture and then paints that picture. paint hands
 * paintFaceplate to paintCached together with the cache and cacheScale members. paintFaceplate
 * gets its geometry from layoutFor and its colours and texture switches from finish. It paints the
 * plate, the sides, the title strip through paintTitleStrip and then each section through
 * paintSection, in that order, so later layers cover earlier ones. cleanTitle cleans both texts
 * once, in the constructor; the same cleaned title also feeds the right ear's text.
 */
#include "RackPanel.h"

#include "CachedPainting.h"
#include "Fonts.h"
#include "Paint.h"
#include "PaintHardware.h"

namespace
{
juce::Colour black (juce::uint8 alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}
juce::Colour white (juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

// Brushed-metal streaks, one per pixel row, from a fixed seed so that every render is the same.
void paintStreaks (juce::Graphics& g, juce::Rectangle<float> body, float height, bool lightPlate)
{
    // The seed and the draw order fix the whole pattern, so every paint of the same size gives the
    // same streaks. Adding or reordering a draw would move every streak below it.
    juce::Random random (725556);
    const auto bodyWidth = body.getWidth();

    for (int y = 0; (float) y < height; ++y)
    {
        // Four draws per row, always in this order.
        const auto alpha = random.nextFloat() * (lightPlate ? 0.05f : 0.035f);
        const auto colour = (random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (alpha);
        // A streak starts within the left 30% of the body and covers 40–100% of its width, so it
        // can run past the right edge. The caller's clip to the body path cuts that part off.
        const auto startX = body.getX() + random.nextFloat() * bodyWidth * 0.3f;
        const auto length = (random.nextFloat() * 0.6f + 0.4f) * bodyWidth;

        g.setColour (colour);
        g.fillRect (startX, (float) y, length, 1.0f);
    }
}
} // namespace

juce::String cleanTitle (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " ", "");

    // Empty tokens come from runs of spaces and are skipped, so only real tokens count.
    int count = 0, singles = 0;
    for (const auto& token : tokens)
    {
        if (token.isEmpty())
            continue;
        ++count;
        if (token.length() == 1)
            ++singles;
    }

    // "A B C D" has 4 tokens, all single, so it becomes "ABCD". "A B Mix" also qualifies, because
    // 3 of its 3 tokens... no: it has count 3, which fails count > 3, so it stays as it is. "Mix
    // Bus A B" has count 4 but only 2 singles, so it stays as it is. Every space is removed,
    // including the wider gaps between spaced-out words.
    return count > 3 && singles >= count - 1 ? text.removeCharacters (" ") : text;
}

// earTitle calls cleanTitle again rather than reading the title member. It upper-cases only after
// Paint::utf8, then appends three spaces, "v" and the version macro.
RackPanel::RackPanel (const juce::String& titleText, const juce::String& subtitleText, const Hx::Finish& finishToUse)
    : title (cleanTitle (titleText))
    , subtitle (cleanTitle (subtitleText))
    , earTitle (Paint::utf8 (cleanTitle (titleText)).toUpperCase() + "   v" + ORVANE_VERSION_STRING)
    , finish (finishToUse)
{
    // Opaque because paintFaceplate fills every pixel first. Clicks pass through the panel itself
    // but still reach its children.
    setOpaque (true);
    setInterceptsMouseClicks (false, true);
}

RackPanel::~RackPanel() = default;

void RackPanel::paint (juce::Graphics& g)
{
    // The faceplate drawing is reached only through paintCached. Between cache resets, a change to
    // a member is not seen until the owner clears cache.
    paintCached (g, getLocalBounds(), true, cache, cacheScale, [this] (juce::Graphics& ig) { paintFaceplate (ig); });
}

RackPanel::Layout RackPanel::layoutFor (float width, float height, const Hx::Finish& finish)
{
    Layout layout;
    // Example: width 600, height 60, metal finish. earWidth 30, body {30, 0, 540, 60}, titleHeight
    // min(50, 40) = 40, titleSpace 540 − 92 = 448, titleX 44. The jmax calls keep tiny or negative
    // sizes from making negative widths.
    layout.earWidth = finish.wood ? 22.0f : 30.0f;
    layout.body = { layout.earWidth, 0.0f, juce::jmax (0.0f, width - 2.0f * layout.earWidth),
                    juce::jmax (0.0f, height) };
    layout.titleHeight = juce::jmin (juce::jmax (height - 10.0f, 0.0f), 40.0f);
    layout.titleSpace = juce::jmax (0.0f, layout.body.getWidth() - 92.0f);
    layout.titleX = layout.earWidth + 14.0f;
    return layout;
}

Hx::Finish RackPanel::nearestFinish (const juce::Component& component)
{
    if (const auto* panel = component.findParentComponentOfClass<RackPanel>())
        return panel->finish;

    return {};
}

void RackPanel::paintFaceplate (juce::Graphics& g) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto layout = layoutFor (w, h, finish);
    const auto body = layout.body;
    const auto earW = layout.earWidth;
    // Above 0.55 brightness the plate counts as light. Light plates get stronger highlights and
    // light shadows behind text; dark plates get dark ones.
    const auto light = Hx::perceivedBrightness (finish.plate) > 0.55f;

    // The whole component is filled first, which is what setOpaque(true) relies on. Everything
    // else is layered on top of this fill.
    g.fillAll (juce::Colour (0xff0a0a0b));

    juce::Path bodyPath;
    bodyPath.addRoundedRectangle (body, 2.0f);
    g.setGradientFill (juce::ColourGradient::vertical (finish.plate, 0.0f, finish.plateLow, h));
    g.fillPath (bodyPath);

    {
        // The clip is limited to this block, so the sides and title painted later are not held to
        // the rounded body.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bodyPath);

        g.setTiledImageFill (Paint::grainTile(), 0, 0, finish.grain);
        g.fillRect (body);

        // The h > 0 guard means a zero-height panel never draws streaks.
        if (finish.brushed && h > 0.0f)
            paintStreaks (g, body, h, light);

        g.setGradientFill (juce::ColourGradient::vertical (white (light ? 0x2e : 0x0d), 0.0f,
                                                           juce::Colours::white.withAlpha (0.0f), 0.4f * h));
        g.fillRect (body);
    }

    // The top highlight and bottom shadow lines stop 2 px short of each end. They are skipped when
    // the body is 4 px wide or less.
    if (const auto span = body.getWidth() - 4.0f; span > 0.0f)
    {
        g.setColour (white (light ? 0x8c : 0x24));
        g.fillRect (earW + 2.0f, 1.0f, span, 1.0f);
        g.setColour (black (0x73));
        // The bottom line sits on whole pixel row round(h − 1), so it stays one crisp row.
        g.fillRect (earW + 2.0f, (float) juce::roundToInt (h - 1.0f), span, 1.0f);
    }

    g.setColour (black (0x99));
    g.strokePath (bodyPath, juce::PathStrokeType (1.0f));

    const juce::Rectangle<float> leftSide (0.0f, 0.0f, earW, h), rightSide (w - earW, 0.0f, earW, h);
    if (finish.wood)
    {
        Paint::woodCheek (g, leftSide, true);
        Paint::woodCheek (g, rightSide, false);
    }
    else
    {
        // Only the left ear gets the final true flag; brand goes on the left and earTitle on the
        // right.
        Paint::rackEar (g, leftSide, finish, true, brand, true);
        Paint::rackEar (g, rightSide, finish, false, earTitle, false);
    }

    paintTitleStrip (g, layout, light);

    // Sections come after the title strip, so a section placed over the strip covers it.
    for (const auto& section : sections)
        paintSection (g, section, light);
}

void RackPanel::paintTitleStrip (juce::Graphics& g, const Layout& layout, bool light) const
{
    const auto th = layout.titleHeight;
    const auto x0 = layout.titleX;
    // The font is 78% of the strip height, capped at 30. Kerning is slightly widened.
    const auto font = Fonts::plate (juce::jmin (0.78f * th, 30.0f)).withExtraKerningFactor (0.04f);
    const auto text = Paint::utf8 (title).toUpperCase();
    // The title box is as wide as the text plus 4, but never wider than titleSpace, so a long
    // title is clipped and leaves no room for the subtitle.
    const auto boxWidth = juce::jmin (layout.titleSpace, font.getStringWidthFloat (text) + 4.0f);

    g.setFont (font);
    g.setColour (light ? white (0x80) : black (0x99));
    // The same text is drawn twice: first offset down 1 px in a highlight or shadow tone, then in
    // titleInk at y 10. This gives the engraved look.
    g.drawText (text, juce::Rectangle<float> (x0, 11.0f, boxWidth, th), juce::Justification::centredLeft, false);
    g.setColour (finish.titleInk);
    g.drawText (text, juce::Rectangle<float> (x0, 10.0f, boxWidth, th), juce::Justification::centredLeft, false);

    if (subtitle.isNotEmpty())
    {
        const auto rest = layout.titleSpace - boxWidth;
        const auto gap = juce::jmin (rest, 12.0f);
        // Example: titleSpace 448, boxWidth 200, titleX 44. rest is 248, gap 12, and xs is 256.
        // The divider sits at x 250, and the subtitle gets 248 − 12 − 2 = 234 px starting at 258.
        const auto xs = x0 + boxWidth + gap;

        g.setColour (finish.legendDim.withAlpha ((juce::uint8) 0x99));
        // The divider is 14 px tall, centred on the strip's middle at 10 + th/2.
        g.fillRect (xs - 6.0f, 10.0f + th / 2.0f - 7.0f, 1.0f, 14.0f);

        // Repaired before upper-casing: upper-casing mis-decoded bytes would make them unrepairable.
        Paint::engrave (g, Paint::utf8 (subtitle).toUpperCase(),
                        { xs + 2.0f, 12.0f, juce::jmax (0.0f, rest - gap - 2.0f), th }, finish.legendDim,
                        Fonts::engraved (11.0f), juce::Justification::centredLeft, light, 0.14f);
    }

    // The double rule sits at fixed rows 53 and 54 whatever titleHeight is. It ends 28 px short of
    // the body width.
    const auto ruleWidth = juce::jmax (0.0f, layout.body.getWidth() - 28.0f);
    g.setColour (black (light ? 0x2e : 0x80));
    g.fillRect (x0, 53.0f, ruleWidth, 1.0f);
    g.setColour (white (light ? 0x80 : 0x0f));
    g.fillRect (x0, 54.0f, ruleWidth, 1.0f);
}

void RackPanel::paintSection (juce::Graphics& g, const Section& section, bool light) const
{
    const auto r = section.area.toFloat();
    juce::Colour headingColour;
    bool headingOnLight = false;

    // Without useAlt the section is raised: drop shadow, graded fill, grain and a top highlight.
    // With useAlt it is recessed: flat fill, inner shadow and a lighter outline offset to the
    // lower right.
    if (! finish.useAlt)
    {
        Paint::softShadow (g, r, 4.0f, 0.35f, 5.0f, 2.0f);
        g.setGradientFill (juce::ColourGradient::vertical (finish.altPlate.brighter (0.1f), r.getY(),
                                                           finish.altPlate.darker (0.12f), r.getBottom()));
        g.fillRoundedRectangle (r, 6.0f);

        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (r, 6.0f);
            g.reduceClipRegion (clip);
            g.setTiledImageFill (Paint::grainTile(), 0, 0, 0.05f);
            g.fillRect (r);
        }

        // The top highlight needs the plate to be more than 12 px wide, because it is inset 6 px
        // on each side.
        if (r.getRight() - 6.0f > r.getX() + 6.0f)
        {
            g.setColour (white (0x40));
            g.fillRect (r.getX() + 6.0f, (float) juce::roundToInt (r.getY() + 1.0f), r.getWidth() - 12.0f, 1.0f);
        }

        g.setColour (black (0x80));
        g.drawRoundedRectangle (r, 6.0f, 1.0f);

        headingColour = finish.legendDim;
        // On a raised plate the heading follows the faceplate's lightness. On a recessed plate it
        // follows altPlate's own brightness, with a threshold of 0.6.
        headingOnLight = light;
    }
    else
    {
        g.setColour (finish.altPlate);
        g.fillRoundedRectangle (r, 4.0f);
        Paint::innerShadow (g, r, 4.0f, light ? 0.22f : 0.55f, 6, 2);
        g.setColour (black (light ? 0x4c : 0xa6));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (white (light ? 0x73 : 0x12));
        g.drawRoundedRectangle (r.getX() - 0.5f, r.getY() + 0.5f, r.getWidth() + 1.0f, r.getHeight() + 1.0f, 4.0f,
                                0.7f);

        headingColour = finish.altLegend;
        headingOnLight = Hx::perceivedBrightness (finish.altPlate) > 0.6f;
    }

    if (section.screws)
    {
        // The screws sit 7 px in from each corner. Their last argument grows with x, so each
        // screw's value differs.
        for (const auto centre :
             { juce::Point (r.getX() + 7.0f, r.getY() + 7.0f), juce::Point (r.getRight() - 7.0f, r.getY() + 7.0f),
               juce::Point (r.getX() + 7.0f, r.getBottom() - 7.0f),
               juce::Point (r.getRight() - 7.0f, r.getBottom() - 7.0f) })
            Paint::phillips (g, centre, 2.6f, 0.6f + 0.01f * centre.x);
    }

    if (section.heading.isNotEmpty())
    {
        // With screws the heading is inset 14 px, which clears the screw at 7 px; without them it
        // is inset 8 px. The heading area is at most 14 px tall and never negative.
        const auto inset = section.screws ? 14.0f : 8.0f;
        const juce::Rectangle<float> area (r.getX() + inset, r.getY() + 4.0f,
                                           juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
                                           juce::jmin (juce::jmax (0.0f, r.getHeight() - 8.0f), 14.0f));
        Paint::engrave (g, Paint::utf8 (section.heading).toUpperCase(), area, headingColour, Fonts::engraved (9.5f),
                        juce::Justification::centredLeft, headingOnLight, 0.18f);
    }
}
