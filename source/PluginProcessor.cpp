#include "PluginProcessor.h"

#include "engine/GainStages.h"
#include "engine/InputGuard.h"
#include "engine/StateCodec.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int maxWorkingChannels = 2;
constexpr float stageActiveAbove = 0.001f;
} // namespace

OrvaneProcessor::OrvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Orvane", createLayout())
{
    // Some hosts ask for the latency before they prepare the plug-in; until they do, report what
    // the common 44.1 kHz rate will need rather than nothing.
    setLatencySamples ((int) tube.getLatencyInSamples() + LookaheadLimiter::lookaheadFor (44100.0));
}

OrvaneProcessor::~OrvaneProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrvaneProcessor::createLayout()
{
    return createParameterLayout();
}

const juce::String OrvaneProcessor::getName() const
{
    return "Orvane";
}
double OrvaneProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool OrvaneProcessor::acceptsMidi() const
{
    return false;
}
bool OrvaneProcessor::producesMidi() const
{
    return false;
}
bool OrvaneProcessor::isMidiEffect() const
{
    return false;
}
bool OrvaneProcessor::hasEditor() const
{
    return true;
}
int OrvaneProcessor::getNumPrograms()
{
    return 1;
}
int OrvaneProcessor::getCurrentProgram()
{
    return 0;
}
void OrvaneProcessor::setCurrentProgram (int) {}
const juce::String OrvaneProcessor::getProgramName (int)
{
    return {};
}
void OrvaneProcessor::changeProgramName (int, const juce::String&) {}
void OrvaneProcessor::releaseResources() {}

bool OrvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void OrvaneProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) preparedBlockSize,
                                               (juce::uint32) maxWorkingChannels };

    dehiss.prepare (processSpec);
    tube.prepare (processSpec);
    modeEqualiser.prepare (processSpec);
    glue.prepare (processSpec);
    monoBass.prepare (processSpec);
    revive.prepare (processSpec);
    limiter.prepare (processSpec);
    analysis.prepare (sampleRate, listenState.load() == ListenState::Remastered);

    // The output is always the input delayed by this much, whatever the settings: the dry path
    // is delayed to match, and the limiter keeps its delay line running while switched off.
    const int latency = (int) tube.getLatencyInSamples() + limiter.getLookahead();
    setLatencySamples (latency);
    dryDelay.prepare (processSpec, latency);

    dryBuffer.setSize (maxWorkingChannels, preparedBlockSize, false, false, false);
    dryBuffer.clear();

    loudnessMeter.prepare (processSpec);
    meterOutput ({}); // publishes the fresh meter's readings: nothing measured yet
    learn.prepare (sampleRate);
    learnLoudness.prepare (sampleRate, preparedBlockSize, limiter.getLookahead());
    compare.prepare (processSpec, latency);

    const auto values = parameters.read();
    controls.prepare (sampleRate, computeControlTargets (values, ListenState::Off, loadAutoSettings(),
                                                         kModes[(size_t) values.mode].makeupDb));
    lastMode = -1;
}

void OrvaneProcessor::resetStages() noexcept
{
    dehiss.reset();
    revive.reset();
    tube.reset();
    modeEqualiser.reset();
    glue.reset();
    monoBass.reset();
    dryDelay.reset();
    limiter.reset();
    compare.reset();
}

void OrvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = juce::jmin (buffer.getNumChannels(), maxWorkingChannels);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0 || preparedBlockSize == 0)
        return;

    followMeterRequests();

    // A host may deliver more than it announced; every buffer is sized for the announced block, so
    // a longer one is processed in slices of that size rather than grown on the audio thread.
    juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, numSamples - start);
        processSlice (whole.getSubBlock ((size_t) start, (size_t) length));
    }
}

AutoSettings OrvaneProcessor::loadAutoSettings() const noexcept
{
    AutoSettings s;
    s.dehissPercent = autoDehiss.load();
    s.revivePercent = autoRevive.load();
    s.drive = autoDrive.load();
    s.warmthPercent = autoWarmth.load();
    s.gainDb = autoGainDb.load();
    return s;
}

void OrvaneProcessor::processSlice (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    // Block start: parameters, mode, smoothing targets and coefficients.
    const auto values = parameters.read();
    const auto& mode = kModes[(size_t) values.mode];
    const auto ceilingOffset = ceilingOffsetDb.load();
    if (values.mode != lastMode || ceilingOffset != appliedCeilingOffsetDb)
    {
        lastMode = values.mode;
        appliedCeilingOffsetDb = ceilingOffset;
        modeEqualiser.setMode (mode);
        limiter.setCeilingDb (mode.ceilingDb + ceilingOffset);
    }

    followListenRequests (values.orv);
    followTrimRequests (values.learn);
    const float targetLufs = resolvedTargetLufs (values);
    targetLufsInEffect.store (targetLufs);

    const int listen = listenState.load();
    const bool autoApplied = isAutoApplied (values, listen);
    controls.setTargets (computeControlTargets (values, listen, loadAutoSettings(), mode.makeupDb));
    controls.advanceBlockRate (numSamples);
    const float dehissAmount = controls.dehissAmount.getCurrentValue();
    const float reviveAmount = controls.reviveAmount.getCurrentValue();
    dehiss.setAmount (dehissAmount);
    tube.setParameters (controls.warmth.getCurrentValue(), controls.drive.getCurrentValue(),
                        controls.bias.getCurrentValue());
    const auto glueNow = glueSettings (autoApplied, mode.glueThresholdDb, mode.glueRatio, loudSectionDb.load(),
                                       reviveAmount, controls.amount.getCurrentValue());
    glue.setThreshold (glueNow.thresholdDb, glueNow.ratio);

    // LEARN decides where its trim goes over this block, from what it has heard.
    const float otherGainDb = controls.makeupDb.getCurrentValue() + landingTrimDb.load();
    learn.advance ({ values.learn, transportRolling, learnLoudness.heardSoundRecently(), targetLufs,
                     learnLoudness.getEstimate(), otherGainDb },
                   numSamples);
    const float gainAheadDb = otherGainDb + 0.5f * (learn.getTrimAtStartDb() + learn.getTrimDb());

    // The chain.
    InputGuard::sanitise (block);
    // COMPARE matches the input to the output meter's short-term reading. With the meter turned off
    // (the offline renderer, where nobody can press COMPARE) there is nothing to match it to, and
    // the input is neither kept nor measured.
    const bool comparable = outputMeteringEnabled.load();
    if (comparable)
        compare.captureInput (block);
    publishPeak (inputPeak, applyRampedGain (block, controls.inputGain));

    auto dry = juce::dsp::AudioBlock<float> (dryBuffer)
                   .getSubsetChannelBlock (0, numChannels)
                   .getSubBlock (0, (size_t) numSamples);
    dry.copyFrom (block);
    dryDelay.process (dry);

    if (values.orv)
        analysis.measureInput (block);
    if (dehissAmount > stageActiveAbove)
        dehiss.process (block, dehissAmount, autoApplied, analysis.getHissFloor());

    tube.process (block);
    modeEqualiser.process (block);

    const float smallestGlueGain = glue.process (block);
    glueReductionDb.store (juce::jmin (100.0f, -20.0f * std::log10 (smallestGlueGain)));

    if (mode.monoBass && numChannels == 2)
        monoBass.process (block);

    if (values.orv)
        analysis.measureLoudness (block);
    if (values.orv && reviveAmount > stageActiveAbove)
        revive.process (block, reviveAmount);

    applyGainAhead (block, otherGainDb);
    // LEARN hears each block on both sides of the limiter. A block counts while the host plays, and
    // not while Orv AI is still listening for the result that will change the sound.
    const bool orvStillListening = values.orv && values.orvAuto && listen != ListenState::Remastered;
    if (values.learn)
        learnLoudness.measureLimiterInput (block, gainAheadDb, transportRolling && ! orvStillListening);
    limiter.setTruePeak (values.truePeak);
    const float smallestLimiterGain = limiter.process (block, values.limiter);
    const float reductionDb = juce::jmin (100.0f, -20.0f * std::log10 (smallestLimiterGain));
    limiterReductionDb.store (reductionDb);
    if (values.learn)
        learn.observe (
            { values.limiter, reductionDb,
              values.limiter ? LearnController::noEstimate : juce::Decibels::gainToDecibels (peakOf (block), -200.0f),
              gainAheadDb });
    publishLearning();

    if (values.orv && ! analysisHeld)
    {
        // Orv AI's make-up aims at the target in effect: the user's, or the mode's own.
        auto aim = mode;
        aim.targetLufs = targetLufs;
        if (const auto result = analysis.endBlock (numSamples, aim, listen == ListenState::Remastered))
            publish (*result);
    }

    const float outputBlockPeak = mixWithDry (block, dry, controls.mix, controls.outputGain);
    // The meters, and LEARN, measure the processed output, whichever side COMPARE plays.
    if (! std::isfinite (outputBlockPeak))
    {
        // Nothing non-finite can enter, so this is a stage gone wrong: start it afresh rather than
        // let one bad value ring through every filter for good.
        block.clear();
        resetStages();
        publishPeak (outputPeak, 0.0f);
        if (values.learn)
            learnLoudness.measureOutput (block);
        meterOutput (block);
        return;
    }
    publishPeak (outputPeak, outputBlockPeak);
    if (values.learn)
        learnLoudness.measureOutput (block);
    meterOutput (block);

    if (! comparable)
        return;
    compare.process (block, loudnessMeter.getShortTermLufs(), compareEngaged.load());
    compareHeard.store (compare.isInputHeard());
    compareGainDb.store (compare.getGainDb());
}

// The gain ahead of the limiter: the make-up (and the renderer's landing trim), held for the block,
// times LEARN's trim, ramped sample by sample from where it stood to where it goes.
void OrvaneProcessor::applyGainAhead (juce::dsp::AudioBlock<float> block, float otherGainDb) noexcept
{
    const float startDb = learn.getTrimAtStartDb(), endDb = learn.getTrimDb();
    if (startDb == endDb)
    {
        block.multiplyBy (juce::Decibels::decibelsToGain (otherGainDb + endDb));
        return;
    }
    const float other = juce::Decibels::decibelsToGain (otherGainDb);
    applyGainRamp (block, other * juce::Decibels::decibelsToGain (startDb),
                   other * juce::Decibels::decibelsToGain (endDb));
}

void OrvaneProcessor::publishLearning() noexcept
{
    learnedTrimDb.store (learn.getTrimDb());
    learnEstimateLufs.store (learn.getEstimateLufs());
    learnStatus.store (learn.getStatus());
}

void OrvaneProcessor::resetIntegratedLoudness() noexcept
{
    integratedResetRequested.store (true);
    outputIntegratedLufs.store (OutputLoudnessMeter::noLoudness);
}

void OrvaneProcessor::resetTruePeakHold() noexcept
{
    truePeakResetRequested.store (true);
    outputTruePeakDb.store (OutputLoudnessMeter::noLoudness);
}

// Block start: the integration and the true-peak hold restart on request and whenever the host's
// transport starts playing.
void OrvaneProcessor::followMeterRequests() noexcept
{
    bool playing = false;
    transportRolling = true;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            transportRolling = playing = position->getIsPlaying();
    const bool started = playing && ! hostWasPlaying;
    hostWasPlaying = playing;

    if (integratedResetRequested.exchange (false) || started)
        loudnessMeter.resetIntegrated();
    if (truePeakResetRequested.exchange (false) || started)
        loudnessMeter.resetTruePeak();
}

void OrvaneProcessor::meterOutput (juce::dsp::AudioBlock<const float> block) noexcept
{
    // Turned off, the meter measures nothing; the empty block prepareToPlay hands in still
    // publishes its fresh, empty readings.
    if (! outputMeteringEnabled.load() && block.getNumSamples() > 0)
        return;
    loudnessMeter.process (block);
    outputShortTermLufs.store (loudnessMeter.getShortTermLufs());
    outputIntegratedLufs.store (loudnessMeter.getIntegratedLufs());
    outputTruePeakDb.store (loudnessMeter.getTruePeakDb());
}

void OrvaneProcessor::setLandingTrimDb (float trimDb) noexcept
{
    landingTrimDb.store (std::isfinite (trimDb) ? juce::jlimit (-maximumLandingTrimDb, maximumLandingTrimDb, trimDb)
                                                : 0.0f);
}

void OrvaneProcessor::setCeilingOffsetDb (float offsetDb) noexcept
{
    ceilingOffsetDb.store (std::isfinite (offsetDb) ? juce::jlimit (-largestCeilingCutDb, 0.0f, offsetDb) : 0.0f);
}

void OrvaneProcessor::holdAnalysisResult (const AnalysisResult& result) noexcept
{
    lastOrv = true; // Orv AI counts as on already: switching it on would start listening afresh
    publish (result);
    analysisHeld = true;
}

void OrvaneProcessor::setCompareEngaged (bool engaged) noexcept
{
    compareEngaged.store (engaged);
}

void OrvaneProcessor::clearLearnedTrim() noexcept
{
    clearTrimRequested.store (true);
}

// Block start: engaging LEARN starts it over (the trim stays where it is); a trim restored with a
// state takes effect at once; a cleared one glides to 0 dB. Each forgets the loudness heard so far.
void OrvaneProcessor::followTrimRequests (bool learnEngaged) noexcept
{
    bool startOver = learnEngaged && ! lastLearn;
    lastLearn = learnEngaged;
    if (startOver)
        learn.restart();
    if (trimRestoreRequested.exchange (false))
    {
        learn.setTrimDb (restoredTrimDb.load());
        startOver = true;
    }
    if (clearTrimRequested.exchange (false))
    {
        learn.clear();
        startOver = true;
    }
    if (startOver)
        learnLoudness.restart();
}

void OrvaneProcessor::restartListening()
{
    listenState.store (ListenState::Listening);
    restartRequested.store (true);
}

// Block start: a RE-LISTEN request and a change of the "orv" switch both forget what was heard.
void OrvaneProcessor::followListenRequests (bool orv) noexcept
{
    if (restartRequested.exchange (false))
    {
        analysisHeld = false;
        analysis.reset();
        // A request while Orv AI is off must not leave the editor showing "listening".
        listenState.store (orv ? ListenState::Listening : ListenState::Off);
    }

    if (orv != lastOrv)
    {
        lastOrv = orv;
        if (orv)
        {
            analysis.reset();
            listenState.store (ListenState::Listening);
        }
        else
        {
            analysisHeld = false;
            listenState.store (ListenState::Off);
        }
    }
}

// Results first, the state last: a reader that sees Remastered finds this evaluation's values.
void OrvaneProcessor::publish (const AnalysisResult& result) noexcept
{
    // A RE-LISTEN pressed while this window was being measured wins over its result.
    if (restartRequested.load())
        return;

    const bool alreadyRemastered = listenState.load() == ListenState::Remastered;
    crestDb.store (result.crestDb);
    hissDb.store (result.hissDb);
    loudSectionDb.store (result.loudSectionDb);
    autoRevive.store (result.autoRevive);
    autoDehiss.store (result.autoDehiss);
    autoDrive.store (result.autoDrive);
    autoWarmth.store (result.autoWarmth);
    if (! alreadyRemastered || std::abs (result.autoGainDb - autoGainDb.load()) > 0.4f)
        autoGainDb.store (result.autoGainDb);
    listenState.store (ListenState::Remastered);
}

void OrvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    // The learned trim is saved exactly (a double holds every float), and only once there is one.
    if (const float trim = learnedTrimDb.load(); trim != 0.0f)
        state.appendChild (juce::ValueTree (StateCodec::learnElement,
                                            { { "id", StateCodec::learnedTrimId }, { "value", (double) trim } }),
                           nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
// What a state saved before a parameter existed restores it to: the setting that sounds as the
// session did then. Nothing for the parameters every state has.
std::optional<double> valueBeforeItExisted (const char* id)
{
    namespace ids = ParameterIds;
    if (std::strcmp (id, ids::truePeak) == 0 || std::strcmp (id, ids::learn) == 0)
        return 0.0;
    if (std::strcmp (id, ids::target) == 0)
        return (double) TargetLoudness::modeOwn;
    if (std::strcmp (id, ids::amount) == 0)
        return 100.0;
    return std::nullopt;
}
} // namespace

void OrvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing changes for a block that cannot be read or sets none of our parameters.
    const auto contents = StateCodec::read (data, sizeInBytes);
    if (! contents.has_value())
        return;

    // A clean tree, one entry per parameter in the tree state's own (alphabetical) order, so what
    // is saved next is exactly what the parameters hold whatever the block looked like. A
    // parameter without a readable entry keeps its current value. (Left to itself the tree state
    // would reset a parameter without an entry to its default.) The exceptions are the parameters
    // added since the first version: states saved before they existed have no entry for them and
    // restore them to the setting that sounds as the session did then.
    auto order = ParameterIds::all;
    std::sort (order.begin(), order.end(), [] (const char* a, const char* b) { return std::strcmp (a, b) < 0; });

    juce::ValueTree tree ("Orvane");
    for (const auto* id : order)
    {
        const auto stored = contents->parameters[*StateCodec::indexOf (id)];
        const double value =
            stored.value_or (valueBeforeItExisted (id).value_or ((double) apvts.getRawParameterValue (id)->load()));
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    }
    apvts.replaceState (tree);

    // The learned trim: restored exactly, 0 dB for a state without one; an unusable entry keeps
    // the trim in effect.
    if (contents->learnedTrim != StateCodec::LearnedTrim::unusable)
    {
        const auto trim = (float) contents->learnedTrimDb;
        restoredTrimDb.store (trim);
        trimRestoreRequested.store (true);
        learnedTrimDb.store (trim);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneProcessor();
}
