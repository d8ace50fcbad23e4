#include "PluginProcessor.h"
#include "gui/editor/PluginEditor.h"

// The processor's editor, in a unit of its own: builds that run the audio path alone (the
// real-time safety test) compile the processor without the editor and everything it draws.
juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return new OrvaneEditor (*this);
}
