#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
// A saved state block as the plug-in writes it: the 0x21324356 magic, a 32-bit text length, the
// XML text of the parameter tree and a closing zero byte. The processor ignores a damaged block
// without a word, so the tool checks the block first and says what is wrong with it.
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& block);

// Refuses a block the processor would ignore (bad magic, bad length, text that is not UTF-8 XML),
// one without any of the processor's parameters, and one holding a value outside a parameter's range.
juce::Result checkStateBlock (const juce::MemoryBlock& block, juce::AudioProcessor& processor);
} // namespace render
