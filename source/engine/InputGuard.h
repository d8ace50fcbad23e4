#pragma once

#include <juce_dsp/juce_dsp.h>

// A host that sends NaN, infinity or absurd values would otherwise latch every recursive filter
// and envelope in the chain and silence the plug-in until it is reloaded. Non-finite samples
// become silence and finite ones are held within +60 dBFS, far above any real signal.
namespace InputGuard
{
inline constexpr float maximumMagnitude = 1000.0f;

void sanitise (juce::dsp::AudioBlock<float> block) noexcept;
} // namespace InputGuard
