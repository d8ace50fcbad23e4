#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hxupdate
{
// Everything the pill and its details panel take from their owner: colours, font (its height is
// set per use), corner radius and the word shown before the version.
struct Style
{
    juce::Colour pillFill { 0xffe8702a };
    juce::Colour pillText { 0xffffffff };
    juce::Colour cardFill { 0xff1c1a18 };
    juce::Colour text { 0xffede6d8 };
    juce::Colour dimText { 0xff9a9186 };
    juce::Colour accent { 0xffe8702a };
    juce::Font font { 11.0f, juce::Font::bold };
    float cornerRadius = 4.0f;
    juce::String label { "UPDATE" };
};
} // namespace hxupdate
