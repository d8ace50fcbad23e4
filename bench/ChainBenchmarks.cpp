#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int benchBlockSize = 512;

juce::AudioBuffer<float> benchNoise (int numSamples)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Reports nanoseconds per stereo sample and how many times faster than real time the work runs.
void reportRate (benchmark::State& state, int samplesPerIteration)
{
    const auto samples = (double) state.iterations() * samplesPerIteration;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / benchSampleRate, benchmark::Counter::kIsRate);
}

void BM_WholeChain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    OrvaneProcessor processor;
    processor.prepareToPlay (benchSampleRate, benchBlockSize);
    const auto source = benchNoise (benchBlockSize);
    juce::AudioBuffer<float> buffer (2, benchBlockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state, benchBlockSize);
}
BENCHMARK (BM_WholeChain);
} // namespace

BENCHMARK_MAIN();
