#include "PluginProcessor.h"

// This test runs the audio path alone and never opens an editor; the processor is built here
// without the editor's code.
juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return nullptr;
}
