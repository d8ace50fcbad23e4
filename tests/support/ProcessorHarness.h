#pragma once

#include "PluginProcessor.h"

#include <vector>

// Drives an OrvaneProcessor the way a host does: parameters set in plain units, audio processed
// in blocks of chosen sizes.
namespace harness
{
void setParameter (juce::AudioProcessor& processor, const juce::String& id, float plainValue);
float getParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id);

// Processes `buffer` in place, cutting it into blocks whose sizes cycle through `blockSizes`.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                      const std::vector<int>& blockSizes);
} // namespace harness
