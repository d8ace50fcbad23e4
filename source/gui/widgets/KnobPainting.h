#pragma once

#include "HxKnob.h"

// The knob's drawing, step by step, from plain values (no component state).
namespace KnobPainting
{
// Everything the body needs to draw itself.
struct BodyLook
{
    HxKnob::Body body = HxKnob::Body::steel;
    juce::Point<float> centre;
    float radius = 0.0f;
    float pointerAngle = 0.0f; // JUCE angle: 0 at twelve o'clock, clockwise
    float enabled = 1.0f;      // 1, or 0.45 when disabled
    juce::Colour cap;          // cap colour of the cap bodies
    juce::Colour accent;       // the steel pointer's dot
};

// The point at `angle` (JUCE angles) and `distance` from `centre`.
juce::Point<float> polar (juce::Point<float> centre, float angle, float distance) noexcept;

// Tick lines and legends around the body.
void paintScale (juce::Graphics& g, const HxKnob::Geometry& geometry, int tickCount, const juce::StringArray& legends,
                 juce::Colour legendColour, juce::Colour titleColour, bool onLight);

void paintBody (juce::Graphics& g, const BodyLook& look);

void paintHalo (juce::Graphics& g, juce::Point<float> centre, float radius, float hover, bool onLight);

// A reference point on the scale (0 dB): a tick longer and bolder than the others.
void paintMark (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, juce::Colour colour);

// The value in effect when it is not the knob's own: an arc round the skirt from the start of the
// sweep to `angle`, and a mark across the scale at `angle`.
void paintApplied (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, juce::Colour colour);

// The read-out's font, and the width its text takes in it.
juce::Font readoutFont();
float readoutTextWidth (const juce::String& text);

// The value bubble over the upper part of the scale: the text's width plus a margin, centred on the
// knob, kept inside the component.
juce::Rectangle<float> readoutBubble (float textWidth, juce::Point<float> centre, float radius, int componentWidth);

void paintReadout (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float radius,
                   int componentWidth);
} // namespace KnobPainting
