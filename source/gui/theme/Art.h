#pragma once

#include <juce_graphics/juce_graphics.h>

// Bitmap art embedded in the program.
namespace Art
{
// The 480 x 480 RGB wood-grain texture of the wooden side cheeks, decoded once on first use through
// juce::ImageCache. An invalid (null) image if the embedded PNG cannot be decoded.
const juce::Image& wood();
} // namespace Art
