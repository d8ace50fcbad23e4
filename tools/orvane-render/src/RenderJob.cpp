#include "RenderJob.h"

#include "AudioFileIntegrity.h"
#include "BackgroundMeter.h"
#include "FileCommit.h"
#include "OfflineRenderer.h"
#include "OutputFile.h"
#include "ParameterSettings.h"

namespace render
{
juce::Result ParameterSetup::applyTo (OrvaneProcessor& processor) const
{
    if (state.getSize() > 0)
        processor.setStateInformation (state.getData(), (int) state.getSize());
    for (const auto& assignment : assignments)
        if (const auto result = applyAssignment (processor, assignment); result.failed())
            return result;
    return juce::Result::ok();
}

AnalysisSnapshot AnalysisSnapshot::of (const OrvaneProcessor& p)
{
    AnalysisSnapshot s;
    s.listenState = p.listenState.load();
    s.crestDb = p.crestDb.load();
    s.hissDb = p.hissDb.load();
    s.autoDehiss = p.autoDehiss.load();
    s.autoRevive = p.autoRevive.load();
    s.autoDrive = p.autoDrive.load();
    s.autoWarmth = p.autoWarmth.load();
    s.loudSectionDb = p.loudSectionDb.load();
    s.autoGainDb = p.autoGainDb.load();
    return s;
}

int passesFor (OrvaneProcessor& processor, bool singlePass)
{
    auto isOn = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load() > 0.5f; };
    return ! singlePass && isOn (ParameterIds::orv) && isOn (ParameterIds::orvAuto) ? 2 : 1;
}

namespace
{
bool isCancelled (const std::atomic<bool>* cancelled)
{
    return cancelled != nullptr && cancelled->load();
}

RenderOutcome failed (RenderOutcome outcome, const juce::String& message)
{
    outcome.status = juce::Result::fail (message);
    return outcome;
}
} // namespace

RenderOutcome renderFile (const RenderJob& job, const RenderSettings& settings, std::atomic<juce::int64>* framesDone,
                          const std::atomic<bool>* cancelled)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    RenderOutcome outcome;
    outcome.input.file = job.input;
    outcome.output.file = job.output;

    AudioFormats formats;
    juce::String error;
    auto reader = formats.openInput (job.input, error);
    if (reader == nullptr)
        return failed (outcome, fileError (job.input, error));
    if (const auto r = checkInputIsComplete (job.input, *reader); r.failed())
        return failed (outcome, fileError (job.input, r.getErrorMessage()));
    const auto info = AudioFormats::describe (*reader);
    outcome.input.info = info;

    OrvaneProcessor processor;
    if (const auto r = settings.setup.applyTo (processor); r.failed())
        return failed (outcome, r.getErrorMessage());
    outcome.passes = passesFor (processor, settings.singlePass);

    OfflineRenderer renderer (processor, info.channels, info.sampleRate, settings.blockSize,
                              &processor.glueReductionDb);
    if (const auto r = renderer.prepare(); r.failed())
        return failed (outcome, fileError (job.input, r.getErrorMessage()));

    BackgroundMeter inputMeter (info.channels, info.sampleRate), outputMeter (info.channels, info.sampleRate);
    bool meterInput = true;
    bool readFailed = false;
    auto source = [&] (juce::AudioBuffer<float>& buffer, juce::int64 position, int numFrames)
    {
        if (isCancelled (cancelled))
            return false;
        if (! reader->read (&buffer, 0, numFrames, position, true, true))
        {
            readFailed = true;
            return false;
        }
        if (meterInput)
            inputMeter.add (buffer, 0, numFrames);
        if (framesDone != nullptr)
            *framesDone += numFrames;
        return true;
    };
    auto stopped = [&]
    {
        return failed (outcome, isCancelled (cancelled) ? juce::String ("interrupted")
                                : readFailed            ? fileError (job.input, "reading failed")
                                                        : juce::String ("rendering stopped"));
    };

    if (outcome.passes == 2)
    {
        if (! renderer.listen (source, info.frames))
            return stopped();
        meterInput = false;
        if (const auto r = renderer.prepare(); r.failed())
            return failed (outcome, r.getErrorMessage());
        renderer.prime();
    }

    auto* format = formats.formatForOutput (job.output);
    if (format == nullptr)
        return failed (outcome, fileError (job.output, "has no audio file extension this tool writes"));

    OutputFile output;
    if (const auto r = output.open (job.output, *format, info.sampleRate, info.channels, job.outputFormat); r.failed())
        return failed (outcome, r.getErrorMessage());

    juce::AudioBuffer<float> stored;
    juce::Result writeResult = juce::Result::ok();
    auto sink = [&] (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
    {
        writeResult = output.write (buffer, start, numFrames, stored);
        if (writeResult.failed())
            return false;
        outputMeter.add (stored, 0, numFrames);
        return true;
    };

    if (! renderer.render (source, info.frames, sink))
        return writeResult.failed() ? failed (outcome, writeResult.getErrorMessage()) : stopped();
    if (isCancelled (cancelled))
        return stopped();
    if (const auto r = output.commit (settings.overwrite); r.failed())
        return failed (outcome, r.getErrorMessage());

    outcome.latencySamples = renderer.latencySamples();
    outcome.analysis = AnalysisSnapshot::of (processor);
    outcome.glueReductionMaxDb = renderer.glueReductionMaxDb();
    outcome.input.loudness = inputMeter.finish();
    outcome.output.info = { info.sampleRate, info.channels, info.frames, job.outputFormat };
    outcome.output.loudness = outputMeter.finish();
    outcome.seconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    outcome.realtimeFactor = renderer.processorRealtimeFactor();
    return outcome;
}
} // namespace render
