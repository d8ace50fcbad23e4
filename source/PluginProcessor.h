#pragma once

#include "ModeTable.h"
#include "Parameters.h"
#include "dsp/ComparePath.h"
#include "dsp/DeHiss.h"
#include "dsp/GlueCompressor.h"
#include "dsp/LatencyDelay.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/ModeEqualiser.h"
#include "dsp/MonoBass.h"
#include "dsp/OutputLoudnessMeter.h"
#include "dsp/RemasterAnalysis.h"
#include "dsp/Revive.h"
#include "dsp/TubeStage.h"
#include "engine/LearnController.h"
#include "engine/LearnLoudness.h"
#include "engine/LearnStatus.h"
#include "engine/ListenState.h"
#include "engine/SmoothedControls.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// Orvane's audio processor: input gain, restoration, the oversampled tube, the master-mode chain,
// the lookahead limiter, the automatic analysis and the dry/wet mix, processed in place.
class OrvaneProcessor : public juce::AudioProcessor
{
public:
    using LookaheadLimiter = ::LookaheadLimiter;

    OrvaneProcessor();
    ~OrvaneProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Starts the analysis afresh (the editor's RE-LISTEN). Message thread; the reset itself
    // happens on the audio thread before the next block's analysis.
    void restartListening();

    // A gain added to the make-up gain, ahead of the limiter, that the offline renderer uses to land
    // a file on its loudness target. The plug-ins never set it: it is not a parameter and is not
    // saved. Any thread; it takes effect from the next block, without smoothing.
    static constexpr float maximumLandingTrimDb = 40.0f;
    void setLandingTrimDb (float trimDb) noexcept;
    float getLandingTrimDb() const noexcept { return landingTrimDb.load(); }

    // A cut to the limiter's ceiling, in dB under the mode's (0 to -12), that the offline renderer
    // makes where an encoder or a sample-rate conversion after the processor would carry the peaks
    // over the ceiling. Like the landing trim, not a parameter and not saved; any thread, from the
    // next block.
    static constexpr float largestCeilingCutDb = 12.0f;
    void setCeilingOffsetDb (float offsetDb) noexcept;

    // Offline album mastering: from the next block on, the processor plays `result` as its analysis'
    // own (listen state Remastered) and proposes nothing else, so every track of an album plays the
    // result of one listening pass over all of them. Ends with RE-LISTEN or Orv AI switched off.
    // Call while no block is being processed.
    void holdAnalysisResult (const AnalysisResult& result) noexcept;

    juce::AudioProcessorValueTreeState apvts;

    // Published for the editor: written by the audio thread, read anywhere without locks.
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, glueReductionDb { 0.0f }, crestDb { 0.0f };
    std::atomic<float> hissDb { -30.0f };
    std::atomic<int> listenState { ListenState::Off };
    std::atomic<float> autoDehiss { 0.0f }, autoRevive { 0.0f };
    std::atomic<float> autoDrive { 3.0f };
    std::atomic<float> autoWarmth { 50.0f };
    std::atomic<float> loudSectionDb { -14.0f };
    std::atomic<float> autoGainDb { 0.0f };
    // The limiter's largest gain reduction in the last block, in dB (0 while it is off or idle).
    std::atomic<float> limiterReductionDb { 0.0f };

    // The output's loudness (after the mix and the output gain), refreshed every 100 ms: short-term
    // (the last 3 s) and integrated since playback started (the host's transport starting, or
    // prepareToPlay) or the last reset; OutputLoudnessMeter::noLoudness until there is any.
    std::atomic<float> outputShortTermLufs { OutputLoudnessMeter::noLoudness };
    std::atomic<float> outputIntegratedLufs { OutputLoudnessMeter::noLoudness };
    // The output's highest true peak in dBTP, held since playback started or the last reset.
    std::atomic<float> outputTruePeakDb { OutputLoudnessMeter::noLoudness };

    // Message thread: the reading starts afresh at once, the measurement at the audio thread's next block.
    void resetIntegratedLoudness() noexcept;
    void resetTruePeakHold() noexcept;

    // The output meter feeds the editor's read-out and COMPARE's match. The offline renderer
    // measures what it writes itself and turns the meter off, and COMPARE with it (its input is then
    // neither kept nor measured); the plug-ins never do. The sound is the same either way.
    // Any thread; from the next block, the readings then stay where they were.
    void setOutputMeteringEnabled (bool enabled) noexcept { outputMeteringEnabled.store (enabled); }

    // COMPARE: while engaged, the plug-in's input plays instead of its output, delayed by the
    // latency and matched to the output's short-term loudness, with a short crossfade either way.
    // Message thread; never saved, not a parameter. The meters and LEARN keep measuring the
    // processed output.
    void setCompareEngaged (bool engaged) noexcept;
    bool isCompareEngaged() const noexcept { return compareEngaged.load(); }
    // Published: true while the input is what plays (from the start of the crossfade to it), and
    // the loudness-matching gain on the input, in dB.
    std::atomic<bool> compareHeard { false };
    std::atomic<float> compareGainDb { 0.0f };

    // LEARN's trim, ahead of the limiter: learned while the "learn" switch is on, kept when it is
    // switched off, saved with the state. Clearing ramps it to 0 dB, from the next block; any thread.
    static constexpr float maximumLearnedTrimDb = 24.0f;
    void clearLearnedTrim() noexcept;

    // Published for the editor: the learned trim in effect now (dB), LearnStatus, the song's
    // integrated loudness estimated at the current trim (noLoudness until there is any), and the
    // target LEARN and the read-out use (the user's, or the mode's).
    std::atomic<float> learnedTrimDb { 0.0f };
    std::atomic<int> learnStatus { LearnStatus::Off };
    std::atomic<float> learnEstimateLufs { OutputLoudnessMeter::noLoudness };
    std::atomic<float> targetLufsInEffect { kModes[0].targetLufs };

private:
    void processSlice (juce::dsp::AudioBlock<float> block) noexcept;
    AutoSettings loadAutoSettings() const noexcept;
    void resetStages() noexcept;
    void followListenRequests (bool orv) noexcept;
    void publish (const AnalysisResult& result) noexcept;
    void followMeterRequests() noexcept;
    void followTrimRequests (bool learnEngaged) noexcept;
    void applyGainAhead (juce::dsp::AudioBlock<float> block, float otherGainDb) noexcept;
    void publishLearning() noexcept;
    void meterOutput (juce::dsp::AudioBlock<const float> block) noexcept;

    ParameterReader parameters { apvts };
    double sampleRate = 44100.0;
    int preparedBlockSize = 0;
    int lastMode = -1;
    bool lastOrv = false;
    std::atomic<bool> restartRequested { false };
    std::atomic<float> landingTrimDb { 0.0f };
    std::atomic<float> ceilingOffsetDb { 0.0f };
    float appliedCeilingOffsetDb = 0.0f;
    bool analysisHeld = false;
    std::atomic<bool> compareEngaged { false };
    std::atomic<bool> clearTrimRequested { false };
    // A trim restored from a saved state, for the audio thread to adopt at its next block.
    std::atomic<bool> trimRestoreRequested { false };
    std::atomic<float> restoredTrimDb { 0.0f };
    bool lastLearn = false;
    LearnController learn;
    LearnLoudness learnLoudness;
    ComparePath compare;

    SmoothedControls controls;
    DeHiss dehiss;
    TubeStage tube;
    ModeEqualiser modeEqualiser;
    GlueCompressor glue;
    MonoBass monoBass;
    Revive revive;
    LookaheadLimiter limiter;
    RemasterAnalysis analysis;
    LatencyDelay dryDelay;
    juce::AudioBuffer<float> dryBuffer;

    OutputLoudnessMeter loudnessMeter;
    std::atomic<bool> integratedResetRequested { false }, truePeakResetRequested { false };
    bool hostWasPlaying = false;
    bool transportRolling = true; // a host without a play head counts as playing
    std::atomic<bool> outputMeteringEnabled { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneProcessor)
};
