#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host-visible parameters, their IDs, and a lock-free reader of their block-start values.
namespace ParameterIds
{
inline constexpr auto input = "input";
inline constexpr auto drive = "drive";
inline constexpr auto warmth = "warmth";
inline constexpr auto bias = "bias";
inline constexpr auto mix = "mix";
inline constexpr auto output = "output";
inline constexpr auto mode = "mode";
inline constexpr auto orv = "orv";
inline constexpr auto orvAuto = "orvauto";
inline constexpr auto dehiss = "dehiss";
inline constexpr auto revive = "revive";
inline constexpr auto limiter = "limiter";
inline constexpr auto truePeak = "truepeak";

// Host order; the saved state and the command-line tool list them this way too. New parameters are
// appended, so hosts that address parameters by index keep finding the old ones.
inline constexpr std::array<const char*, 13> all { input, drive,   warmth, bias,   mix,     output,  mode,
                                                   orv,   orvAuto, dehiss, revive, limiter, truePeak };
} // namespace ParameterIds

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Plain (denormalised) values, read once at block start and held for the whole block.
struct ParameterValues
{
    float inputDb = 0.0f;
    float drive = 3.0f;
    float warmthPercent = 50.0f;
    float biasPercent = 35.0f;
    float mixPercent = 100.0f;
    float outputDb = 0.0f;
    int mode = 0;
    bool orv = false;
    bool orvAuto = true;
    float dehissPercent = 50.0f;
    float revivePercent = 50.0f;
    bool limiter = true;
    bool truePeak = true;
};

// Caches each parameter's atomic raw value once, so the audio thread reads them without a lookup
// or a lock.
class ParameterReader
{
public:
    explicit ParameterReader (juce::AudioProcessorValueTreeState& state);

    ParameterValues read() const noexcept;

private:
    std::array<std::atomic<float>*, ParameterIds::all.size()> raw {};
    std::array<float, ParameterIds::all.size()> defaults {};
};
