#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// JSON text of a var tree, indented by two spaces. Unlike juce::JSON it writes each number in its
// shortest exact form (-14.02, not -14.019999999999999), and non-finite numbers as null.
juce::String toJsonText (const juce::var& value);
} // namespace render
