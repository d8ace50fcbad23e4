#pragma once

#include <juce_graphics/juce_graphics.h>

// The drawing kit of the rack look: stateless routines that draw into the caller's graphics, in the
// caller's coordinates, and leave its state as they found it. The rack hardware (ears, cheeks, lamp
// buttons) is in PaintHardware.h.
namespace Paint
{
// Repairs text that was stored as UTF-8 but decoded one character per byte (so "·" reads "Â·").
// Text made only of characters up to U+00FF, at least one of them above U+007F, whose codes form
// well-formed UTF-8 comes back decoded; anything else comes back unchanged. Every routine that
// draws text passes it through here first.
juce::String utf8 (const juce::String& text);

// A soft drop shadow: six stacked rounded rectangles, the outermost (grown by the full `spread`)
// the faintest, whose alphas add up to `opacity`, all moved down by `offsetY`.
void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float opacity, float spread,
                 float offsetY);

// A shadow cast inwards inside the rounded rectangle `area`, as if the area were a recess.
void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float opacity, int radius,
                  int offsetY);

// The shared 128 x 128 noise tile (black and white specks of varying alpha, from a fixed seed, so
// identical on every run), built on first use. Use it as a tiled fill at low opacity.
const juce::Image& grainTile();

// A domed Phillips screw head of `radius` centred on `centre`, its cross turned by `angleRadians`.
void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angleRadians);

// The keyboard focus on a control: a thin ring of the accent colour just inside `bounds`.
void focusRing (juce::Graphics& g, juce::Rectangle<float> bounds);

// Engraved text: a highlight copy (light plates) or a shadow copy (dark plates) just below, then
// the text itself in `colour`. `lightPlate` says the background is light. No ellipsis is added.
void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              const juce::Font& font, juce::Justification justification, bool lightPlate, float extraKerning);
} // namespace Paint
