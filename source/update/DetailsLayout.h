#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace hxupdate
{
// Where the details card and its buttons sit in a panel of the given size: a card at most 340
// pixels wide, centred, tall enough for its note lines (at most 6, at least 1) and no taller than
// the panel allows.
struct DetailsLayout
{
    int visibleNotes = 1; // note lines shown
    juce::Rectangle<int> card, closeButton, downloadButton, skipButton;
};

inline constexpr int maxNoteLines = 6;

DetailsLayout layoutDetails (int panelWidth, int panelHeight, int numNoteLines, bool showSkip);

// The width a note line has in a panel of the given width (the card's text column less the
// bullet column), for breaking notes into lines before the layout.
int noteTextWidth (int panelWidth);

// The text rows inside a card: title, subtitle, then one row per visible note, each row split
// into a bullet column and the note text.
struct CardText
{
    juce::Rectangle<int> title, subtitle;

    struct NoteRow
    {
        juce::Rectangle<int> bullet, text;
    };

    std::vector<NoteRow> notes;
};

CardText layoutCardText (juce::Rectangle<int> card, int visibleNotes);
} // namespace hxupdate
