#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// The processor's parameter with this ID, or nullptr.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

// Checks one parameter value given as text in the parameter's own units: a number within its range
// for the knobs, a choice name (any case) or index for "mode", on/off, true/false or 1/0 for the
// switches. On success `normalised` holds the value the parameter takes.
juce::Result checkAssignment (juce::AudioProcessor& processor, const Assignment& assignment, float& normalised);

// Checks and then sets the parameter as a host would, so the processor picks it up at its next block.
juce::Result applyAssignment (juce::AudioProcessor& processor, const Assignment& assignment);

// The table --list-params prints: ID, name, range or choices, default, one parameter per line.
juce::String describeParameters (juce::AudioProcessor& processor);
} // namespace render
