#pragma once

#include "AppliedValues.h"
#include "ControlTexts.h"
#include "PluginProcessor.h"
#include "gui/widgets/HxWidgets.h"
#include "update/UpdatePill.h"

#include <memory>

// Orvane's window: a 1040 x 490 rack faceplate with the two VU meters, the master-target selector,
// the tube stage, the Orv AI section (with LEARN, COMPARE and AMOUNT, its status read-out and the
// output's loudness with the target loudness to type) and the update pill in the top band.
// Every control is bound to its parameter through its own attachment; tick() mirrors what the
// processor publishes (needles, tube glow, glue LEDs, the Orv AI section's state) and counts it as
// changing while the meters move. A larger window magnifies the faceplate as a whole, up to 1.5
// times.
class OrvaneEditor : public HxEditorBase
{
public:
    explicit OrvaneEditor (OrvaneProcessor& processorToEdit);
    ~OrvaneEditor() override;

    void resized() override;
    bool tick() override;

    static Hx::Finish faceplateFinish();
    static hxupdate::Style pillStyle();

    // For tests and the snapshot tool, which inspect and drive the faceplate as a user sees it.
    VuMeter& getInputMeter() noexcept { return inputMeter; }
    VuMeter& getOutputMeter() noexcept { return outputMeter; }
    HxChoiceRow& getModeRow() noexcept { return modeRow; }
    HxToggle& getLimiterToggle() noexcept { return limiterToggle; }
    std::array<HxKnob*, 6> getToneKnobs() noexcept
    {
        return { &inputKnob, &driveKnob, &warmthKnob, &biasKnob, &mixKnob, &outputKnob };
    }
    HxKnob& getDehissKnob() noexcept { return dehissKnob; }
    HxKnob& getReviveKnob() noexcept { return reviveKnob; }
    HxTube& getTube() noexcept { return tube; }
    LedRow& getGlueLeds() noexcept { return glueLeds; }
    HxCaption& getGlueCaption() noexcept { return glueCaption; }
    HxCaption& getTubeCaption() noexcept { return tubeCaption; }
    HxToggle& getOrvToggle() noexcept { return orvToggle; }
    HxToggle& getOrvAutoToggle() noexcept { return orvAutoToggle; }
    HxLampButton& getRelistenButton() noexcept { return relistenButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    hxupdate::UpdatePill* getUpdatePill() noexcept { return updatePill.get(); }
    HxToggle& getTruePeakToggle() noexcept { return truePeakToggle; }
    LoudnessReadout& getLoudnessReadout() noexcept { return loudnessReadout; }
    HxToggle& getLearnToggle() noexcept { return learnToggle; }
    HxSwitch& getCompareSwitch() noexcept { return compareSwitch; }
    HxKnob& getAmountKnob() noexcept { return amountKnob; }
    TargetControl& getTargetControl() noexcept { return targetControl; }

private:
    float driveNormalised() const;
    float plainValue (const char* id) const;
    void refreshLoudness();

    // Words, scales and keys of the controls.
    std::vector<std::pair<juce::Component*, ControlTexts::Control>> controlsInFocusOrder();
    void setUpControlTexts();
    void setUpKeyboard();
    static void showApplied (HxKnob& knob, const AppliedValues::Knob& state, bool orv, float amountPercent);

    // Named as the editor's own reference, though juce::AudioProcessorEditor has a plain one too.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    OrvaneProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    juce::RangedAudioParameter* driveParameter; // read every tick for the tube glow
    static constexpr int ticksOfStalePeak = 15;
    float lastOutputPeak = 0.0f, lastInputPeak = 0.0f, lastGlueReductionDb = 0.0f;
    int ticksSinceOutputMoved = 0;

    VuMeter inputMeter, outputMeter;
    HxChoiceRow modeRow;
    HxToggle limiterToggle;
    HxKnob inputKnob, driveKnob, warmthKnob, biasKnob, mixKnob, outputKnob;
    HxKnob dehissKnob, reviveKnob;
    HxTube tube;
    LedRow glueLeds;
    HxCaption glueCaption;
    HxCaption tubeCaption;
    HxToggle orvToggle;
    HxToggle orvAutoToggle;
    HxLampButton relistenButton;
    juce::Label statusLabel;

    // The limiter's TRUE PEAK switch and the output's loudness read-out.
    juce::RangedAudioParameter* modeParameter; // read every tick for the target and ceiling
    HxToggle truePeakToggle;
    LoudnessReadout loudnessReadout;

    // The assistant: LEARN, COMPARE (a listening aid, no parameter), AMOUNT, and the target loudness
    // typed in the read-out.
    HxToggle learnToggle;
    HxSwitch compareSwitch;
    HxKnob amountKnob;
    TargetControl targetControl;

    std::unique_ptr<hxupdate::UpdatePill> updatePill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
