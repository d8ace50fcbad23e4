#pragma once

#include "AudioFiles.h"
#include "LoudnessMeter.h"
#include "PluginProcessor.h"

#include <atomic>

namespace render
{
// What every processor is given before it renders: a saved state (optional), then the assignments.
struct ParameterSetup
{
    juce::MemoryBlock state;
    std::vector<Assignment> assignments;

    juce::Result applyTo (OrvaneProcessor& processor) const;
};

// The analysis results the processor publishes, read after the render.
struct AnalysisSnapshot
{
    int listenState = 0;
    float crestDb = 0, hissDb = 0, autoDehiss = 0, autoRevive = 0, autoDrive = 0, autoWarmth = 0;
    float loudSectionDb = 0, autoGainDb = 0;

    static AnalysisSnapshot of (const OrvaneProcessor& processor);
};

struct FileFacts
{
    juce::File file;
    AudioFileInfo info;
    LoudnessStats loudness;
};

struct RenderJob
{
    juce::File input, output;
    SampleFormat outputFormat;
};

struct RenderSettings
{
    ParameterSetup setup;
    int blockSize = 512;
    bool singlePass = false;
    bool overwrite = false;
};

struct RenderOutcome
{
    juce::Result status = juce::Result::ok();
    FileFacts input, output;
    int latencySamples = 0;
    int passes = 0;
    AnalysisSnapshot analysis;
    float glueReductionMaxDb = 0.0f;
    double seconds = 0.0;        // wall-clock time of the whole job: decoding, passes, encoding, metering
    double realtimeFactor = 0.0; // the processor's own speed on this file (OfflineRenderer::processorRealtimeFactor)
};

// Two passes when the analysis result would drive the controls (Orv AI and Auto Listen on),
// unless a single, live-like pass is asked for.
int passesFor (OrvaneProcessor& configured, bool singlePass);

// Renders one file with a processor of its own, so jobs can run on several threads at once.
// `framesDone` (optional) counts input frames as each pass reads them; `cancelled` (optional)
// stops the job between two blocks, leaving no output behind.
RenderOutcome renderFile (const RenderJob& job, const RenderSettings& settings,
                          std::atomic<juce::int64>* framesDone = nullptr, const std::atomic<bool>* cancelled = nullptr);
} // namespace render
