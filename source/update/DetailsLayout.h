#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace hxupdate
{
// Where the details card and its buttons sit in a panel of the given size: a card at most 340
// pixels wide, centred, tall enough for its notes (at most 6 lines, at least 1) and no taller than
// the panel allows.
struct DetailsLayout
{
    int visibleNotes = 1;
    juce::Rectangle<int> card, closeButton, downloadButton, skipButton;
};

DetailsLayout layoutDetails (int panelWidth, int panelHeight, int numNotes, bool showSkip);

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
