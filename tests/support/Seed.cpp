#include "Seed.h"

#include <juce_core/juce_core.h>

#include <iostream>

std::int64_t testSeed()
{
    static const std::int64_t seed = []
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVANE_TEST_SEED", {});
        constexpr std::int64_t fixedSeed = 20240611;
        const auto value = fromEnvironment.isNotEmpty() ? fromEnvironment.getLargeIntValue() : fixedSeed;
        std::cout << "[ seed     ] ORVANE_TEST_SEED=" << value << std::endl;
        return value;
    }();
    return seed;
}
