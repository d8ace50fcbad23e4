#include "ProcessorHarness.h"

namespace harness
{
void setParameter (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getParameterID() == id)
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
            return;
        }
    jassertfalse;
}

float getParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                      const std::vector<int>& blockSizes)
{
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const int length = juce::jmin (blockSizes[next++ % blockSizes.size()], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (view, midi);
        start += length;
    }
}
} // namespace harness
