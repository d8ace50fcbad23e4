#pragma once

#include "Palette.h"

#include <juce_graphics/juce_graphics.h>

// Rack hardware drawn from the kit in Paint.h.
namespace Paint
{
// One rack-mount ear filling `area`: brushed metal, two mounting slots with screws, and `label`
// written along the ear (reading upwards on the left ear, downwards on the right). `brandFont`
// picks the brand lettering (Righteous) over the engraved legend font. An ear too short for its
// label draws no label.
void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Hx::Finish& finish, bool leftEar,
              const juce::String& label, bool brandFont);

// A wooden side cheek filling `area`, from the embedded wood texture (plain walnut if it is
// missing), shaded towards the inner edge. The left cheek rounds its two outer corners.
void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool leftCheek);

// A backlit push-button face: bezel, lamp face in `lampColour` (lit with a glow when `on`, a dim
// desaturated version when off), gloss, and `caption` fitted on the face.
void lampButton (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lampColour, bool on, bool hover,
                 bool pressed, const juce::String& caption);
} // namespace Paint
