#pragma once

#include "gui/theme/Palette.h"

// How a widget reads its faceplate's finish: which background it is engraved on and which legend
// colour goes with it.
namespace FinishTone
{
// The background the widget sits on: the module plate of recessed sections, else the faceplate.
inline juce::Colour background (const Hx::Finish& finish) noexcept
{
    return finish.useAlt ? finish.altPlate : finish.plate;
}

// Light backgrounds get a highlight under engraved text, dark ones a shadow.
inline bool onLight (const Hx::Finish& finish) noexcept
{
    return Hx::perceivedBrightness (background (finish)) > 0.55f;
}

inline juce::Colour legend (const Hx::Finish& finish) noexcept
{
    return finish.useAlt ? finish.altLegend : finish.legend;
}
} // namespace FinishTone
