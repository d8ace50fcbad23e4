#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What a component tree writes when it paints: every glyph it draws, recorded through a graphics
// context that presents itself as a vector device (so cached pictures are drawn directly rather
// than as bitmaps), grouped into runs of text. Geometry comes from the glyph outlines, not from
// pixels, so it is the same on every machine.
namespace DrawnText
{
struct Run
{
    juce::String text;            // the drawn characters; spaces are not drawn, so not included
    juce::Rectangle<float> ink;   // the outlines' bounds, in the painted component's pixels
    juce::Rectangle<float> clip;  // the clip the run was drawn in, likewise
    float fontHeight = 0.0f;      // in those pixels
    float horizontalScale = 1.0f; // squeeze applied to fit (1: none)
    float tallestGlyph = 0.0f;    // ink height of the tallest glyph, in those pixels

    // How far the ink reaches outside the clip, in pixels (0 when it lies inside).
    float overflow() const noexcept;
};

// Paints `component` and its children as they would appear on screen at its current size.
std::vector<Run> record (juce::Component& component);

// The runs whose text, spaces removed, is `text` with its spaces removed.
std::vector<Run> find (const std::vector<Run>& runs, const juce::String& text);

juce::String withoutSpaces (const juce::String& text);
} // namespace DrawnText
