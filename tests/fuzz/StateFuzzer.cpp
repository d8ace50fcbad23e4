#include "PluginProcessor.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as a host's saved state: nothing may crash, hang or overread, and whatever is
// accepted must leave every parameter finite and inside its range, and save again cleanly.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Created once and never destroyed: static destructors would run JUCE's shutdown after
    // some of its own statics are gone. Reachable through these pointers, they are not leaks.
    static auto* processor = []
    {
        juce::initialiseJuce_GUI();
        return new OrvaneProcessor();
    }();
    static auto* restored = new OrvaneProcessor();

    processor->setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));

    for (auto* p : processor->getParameters())
    {
        const float value = p->getValue();
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            std::abort();
    }

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto* id : ParameterIds::all)
        if (restored->apvts.getRawParameterValue (id)->load() != processor->apvts.getRawParameterValue (id)->load())
            std::abort();
    return 0;
}
