#pragma once

#include "StatusLine.h"

// Which value is in effect on the four knobs Orv AI can drive (DRIVE, WARMTH, DE-HISS, REVIVE), by
// the processor's own rule: the knob's own, the analysis result, or none at all while the stage is
// idle. Pure, so the faceplate can be checked against the processor without audio.
namespace AppliedValues
{
enum class Source
{
    own,      // the knob's own setting is in effect
    analysis, // Orv AI's result is in effect; the knob's setting waits
    idle,     // the stage does nothing: the knob has no effect
};

struct Knob
{
    Source source = Source::own;
    float value = 0.0f; // in the knob's units, when the source is the analysis
};

struct Knobs
{
    Knob drive, warmth, dehiss, revive;
};

Knobs forState (bool orv, bool autoListen, const StatusLine::Analysis& analysis) noexcept;
} // namespace AppliedValues
