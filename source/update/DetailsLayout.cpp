/*
 * Computes the details card's pixel rectangles from the panel size alone: layoutDetails places the
 * card and buttons, layoutCardText splits the card into text rows, and noteTextWidth gives the
 * wrap width. They share the margin, inset and bullet constants, so the wrap width matches the
 * text column the rows later get.
 */
#include "DetailsLayout.h"

namespace hxupdate
{
namespace
{
constexpr int noteLineHeight = 16;
constexpr int maxCardWidth = 360;
constexpr int margin = 10;
constexpr int inset = 14;
constexpr int bulletWidth = 10;

int cardWidth (int panelWidth)
{
    return juce::jmin (panelWidth, maxCardWidth) - 2 * margin;
}
} // namespace

int noteTextWidth (int panelWidth)
{
    const auto textWidth = juce::jmax (cardWidth (panelWidth) - 2 * inset, 0);
    return juce::jmax (textWidth - juce::jmin (textWidth, bulletWidth), 0);
}

DetailsLayout layoutDetails (int panelWidth, int panelHeight, int numNoteLines, bool showSkip)
{
    DetailsLayout l;

    // 138 pixels go to the card's 118 fixed pixels and two margins; each further 16 shows one more
    // line, e.g. a 300-pixel panel gives (300 - 138) / 16 = 10, capped at 6.
    l.visibleNotes = juce::jmin (juce::jmax (1, (panelHeight - 138) / noteLineHeight), numNoteLines, maxNoteLines);

    const auto ch = juce::jmin (panelHeight - 2 * margin, noteLineHeight * l.visibleNotes + 118);
    const auto top = panelHeight / 2 - ch / 2;
    const auto cw = cardWidth (panelWidth);
    const auto left = panelWidth / 2 - cw / 2;
    l.card = { left, top, cw, ch };

    l.closeButton = { left + cw - 30, top + 6, 24, 20 };

    const auto ih = juce::jmax (ch - 2 * margin, 0);
    const auto rh = juce::jmin (ih, 26);
    const auto rowTop = top + margin + ih - rh;
    const auto g = juce::jmax (cw - 2 * inset, 0);
    // With the skip button, download takes half the row up to 160 pixels: a 312-pixel row gives
    // 156, a gap of 8 and 148 for skip.
    const auto dw = showSkip ? juce::jmin (g / 2, 160) : g;
    const auto gap = juce::jmin (g - dw, 8);

    l.downloadButton = { left + inset, rowTop, dw, rh };
    l.skipButton = { left + inset + dw + gap, rowTop, g - dw - gap, rh };
    return l;
}

CardText layoutCardText (juce::Rectangle<int> card, int visibleNotes)
{
    const auto x = card.getX(), y = card.getY(), w = card.getWidth();
    const auto ih = juce::jmax (card.getHeight() - 2 * margin, 0);
    const auto textWidth = juce::jmax (w - 2 * inset, 0);

    CardText t;
    const auto th = juce::jmin (ih, 20);
    // Width w - 50 ends the title at w - 36, 6 pixels before the close button that layoutDetails
    // puts at w - 30.
    t.title = { x + inset, y + margin, juce::jmax (w - 50, 0), th };

    const auto sh = juce::jmin (ih - th, 16);
    t.subtitle = { x + inset, y + margin + th, textWidth, sh };

    const auto gap = juce::jmin (ih - th - sh, 10);
    auto lineTop = y + margin + th + sh + gap;
    auto rest = ih - th - sh - gap;
    const auto bw = juce::jmin (textWidth, bulletWidth);

    for (int i = 0; i < visibleNotes; ++i)
    {
        const auto lh = juce::jmin (rest, noteLineHeight);
        t.notes.push_back (
            { { x + inset, lineTop, bw, lh }, { x + inset + bw, lineTop, juce::jmax (textWidth - bw, 0), lh } });
        lineTop += lh;
        rest -= lh;
    }

    return t;
}
} // namespace hxupdate
