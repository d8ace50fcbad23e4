#include "PluginProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Arbitrary bytes as a host's saved state, applied to a fresh processor: nothing may crash, hang
// or overread, whatever is accepted must leave every parameter finite and inside its range, and
// saving that and restoring it elsewhere must give the same parameters. A second block, after a
// "VC2!" magic later in the input, is applied on top of the first, so sequences of restores are
// covered too, reproducibly from one input.
namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

void restore (OrvaneProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    processor.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Started once and never shut down: static destructors would run JUCE's shutdown after some of
    // its own statics are gone.
    static const bool juceStarted = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();
    (void) juceStarted;

    const std::uint8_t magic[] = { 'V', 'C', '2', '!' };
    const auto* second = size > 4 ? std::search (data + 1, data + size, magic, magic + 4) : data + size;

    // The framework's string pool collects its garbage when 30 s have passed, which would make the
    // coverage, and so the fuzzing, depend on the clock: collect it here, after every input.
    const juce::ScopeGuard collectPooledStrings { [] { juce::StringPool::getGlobalPool().garbageCollect(); } };

    OrvaneProcessor processor;
    restore (processor, data, (std::size_t) (second - data));
    if (second != data + size)
        restore (processor, second, (std::size_t) (data + size - second));

    for (auto* p : processor.getParameters())
    {
        const float value = p->getValue();
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "a parameter left its range");
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    OrvaneProcessor restored;
    restore (restored, static_cast<const std::uint8_t*> (saved.getData()), saved.getSize());
    for (const auto* id : ParameterIds::all)
        if (restored.apvts.getRawParameterValue (id)->load() != processor.apvts.getRawParameterValue (id)->load())
        {
            std::fprintf (
                stderr, "state fuzzer: %s differs after a round trip: %g then %g in\n%s\n", id,
                (double) processor.apvts.getRawParameterValue (id)->load(),
                (double) restored.apvts.getRawParameterValue (id)->load(),
                juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9)
                    .toRawUTF8());
            std::abort();
        }
    return 0;
}
