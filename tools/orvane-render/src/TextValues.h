#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Strict readers for numbers typed on a command line or stored in a file: the whole text must be
// the number, so "5x" or "" is an error rather than a silent 0.
namespace render
{
std::optional<double> parseDecimal (const juce::String& text);
std::optional<int> parseInteger (const juce::String& text);
} // namespace render
