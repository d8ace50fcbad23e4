#pragma once

#include "HxKnob.h"

// What accessibility clients see of a knob: a slider (the knob's hit area) with the knob's title, its
// value as the read-out writes it (with the unit), its range with the fine step, and its tooltip as
// help. Values they set are complete gestures; text they set follows the typed-entry rules, so
// refused text changes nothing and numbers beyond the range stop at its ends.
namespace KnobAccessibility
{
std::unique_ptr<juce::AccessibilityHandler> create (HxKnob::KnobSlider& slider, HxKnob& knob);
}
