#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Moves a finished temporary file onto its destination in one rename, so the destination is
// either the complete new file or untouched. Without `overwrite` an existing destination is never
// replaced, not even one that appeared while the temporary file was being written.
juce::Result moveIntoPlace (const juce::File& temporary, const juce::File& destination, bool overwrite);

// Writes text through a hidden temporary file in the destination's folder and moves it into place.
juce::Result writeTextFile (const juce::File& destination, const juce::String& text, bool overwrite);

// "path: reason", the form every file error takes.
juce::String fileError (const juce::File& file, const juce::String& reason);
} // namespace render
