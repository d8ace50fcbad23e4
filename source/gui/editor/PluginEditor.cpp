#include "PluginEditor.h"

#include "AppliedValues.h"
#include "ConsoleColours.h"
#include "ControlTexts.h"
#include "EditorLayout.h"
#include "StatusLine.h"
#include "gui/theme/Fonts.h"

namespace
{
const juce::String productId { "orvane" };

juce::RangedAudioParameter& parameter (OrvaneProcessor& processor, const char* id)
{
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr); // every ID the editor binds is in the layout
    return *p;
}

juce::StringArray modeCaptions()
{
    juce::StringArray captions;
    for (const auto& mode : kModes)
        captions.add (juce::String (mode.label).toUpperCase());
    return captions;
}
} // namespace

Hx::Finish OrvaneEditor::faceplateFinish()
{
    Hx::Finish finish;
    finish.plate = juce::Colour (0xff1f1f21);
    finish.plateLow = juce::Colour (0xff121213);
    finish.ear = juce::Colour (0xff0a0a0b);
    finish.earLegend = juce::Colour (0xff77777a);
    finish.altPlate = Hx::darkRecess;
    finish.legend = juce::Colour (0xffdedbd3);
    finish.legendDim = juce::Colour (0xff8d8a84);
    finish.titleInk = juce::Colour (0xfff1d08a);
    finish.accent = ConsoleColours::amberLamp;
    finish.grain = 0.05f;
    finish.brushed = true;
    finish.wood = false;
    finish.useAlt = false;
    finish.altLegend = juce::Colour (0xffdedbd3);
    return finish;
}

hxupdate::Style OrvaneEditor::pillStyle()
{
    hxupdate::Style style;
    style.pillFill = ConsoleColours::tubeGlow;
    style.pillText = juce::Colours::white;
    style.cardFill = ConsoleColours::darkPanel;
    style.text = ConsoleColours::cream;
    style.dimText = ConsoleColours::dimCream;
    style.accent = ConsoleColours::tubeGlow;
    style.font = Fonts::engraved (11.0f);
    style.cornerRadius = 3.0f;
    return style;
}

OrvaneEditor::OrvaneEditor (OrvaneProcessor& p)
    : HxEditorBase (p, "Orvane", juce::CharPointer_UTF8 ("TUBE COMPONENT MASTER ENGINE \xc2\xb7 MODEL OR-1"),
                    faceplateFinish())
    , processor (p)
    , driveParameter (p.apvts.getParameter (ParameterIds::drive))
    , modeRow (parameter (p, ParameterIds::mode), modeCaptions(), ConsoleColours::amberLamp, 52)
    , limiterToggle (parameter (p, ParameterIds::limiter), "LIMITER", "LIMITER")
    , inputKnob (parameter (p, ParameterIds::input), "INPUT", HxKnob::Body::capDark, "dB")
    , driveKnob (parameter (p, ParameterIds::drive), "DRIVE", HxKnob::Body::capDark, {})
    , warmthKnob (parameter (p, ParameterIds::warmth), "WARMTH", HxKnob::Body::capDark, "%")
    , biasKnob (parameter (p, ParameterIds::bias), "BIAS", HxKnob::Body::capDark, "%")
    , mixKnob (parameter (p, ParameterIds::mix), "MIX", HxKnob::Body::capDark, "%")
    , outputKnob (parameter (p, ParameterIds::output), "OUTPUT", HxKnob::Body::capDark, "dB")
    , dehissKnob (parameter (p, ParameterIds::dehiss), "DE-HISS", HxKnob::Body::steel2, "%")
    , reviveKnob (parameter (p, ParameterIds::revive), "REVIVE", HxKnob::Body::steel2, "%")
    , glueCaption ("GLUE COMPRESSION")
    , tubeCaption (juce::CharPointer_UTF8 ("12AX7  \xc2\xb7  4X OVERSAMPLED"))
    , orvToggle (parameter (p, ParameterIds::orv), "ORV AI REMASTER", "ORV AI REMASTER")
    , orvAutoToggle (parameter (p, ParameterIds::orvAuto), "AUTO LISTEN", "AUTO LISTEN")
    , relistenButton ("RE-LISTEN")
    , modeParameter (p.apvts.getParameter (ParameterIds::mode))
    , truePeakToggle (parameter (p, ParameterIds::truePeak), "TRUE PEAK", "TRUE PEAK")
    , learnToggle (parameter (p, ParameterIds::learn), "LEARN", "LEARN")
    , compareSwitch ("COMPARE")
    , amountKnob (parameter (p, ParameterIds::amount), "AMOUNT", HxKnob::Body::steel2, "%")
    , targetControl (parameter (p, ParameterIds::target))
{
    // The panel does not watch its members: a new brand needs a fresh picture.
    panel.brand = "HALVEX";
    panel.cache = {};
    panel.repaint();

    // Later children lie on top.
    for (auto* widget : std::initializer_list<juce::Component*> {
             &inputMeter,    &outputMeter, &modeRow,    &limiterToggle, &inputKnob,      &driveKnob,
             &warmthKnob,    &biasKnob,    &mixKnob,    &outputKnob,    &tube,           &tubeCaption,
             &glueLeds,      &glueCaption, &orvToggle,  &orvAutoToggle, &relistenButton, &learnToggle,
             &compareSwitch, &amountKnob,  &dehissKnob, &reviveKnob,    &statusLabel })
        panel.addAndMakeVisible (widget);

    inputKnob.setCap (Hx::Cap::grey);
    driveKnob.setCap (Hx::Cap::red);
    warmthKnob.setCap (Hx::Cap::orange);
    biasKnob.setCap (Hx::Cap::yellow);
    mixKnob.setCap (Hx::Cap::grey);
    outputKnob.setCap (Hx::Cap::blue);

    inputMeter.setCaption ("INPUT");
    inputMeter.setFaceLabel ("VU");
    outputMeter.setCaption ("OUTPUT");
    outputMeter.setFaceLabel ("VU");

    limiterToggle.lamp = ConsoleColours::redLamp;
    orvToggle.lamp = ConsoleColours::amberLamp;
    orvAutoToggle.lamp = ConsoleColours::greenLamp;
    learnToggle.lamp = ConsoleColours::yellowLamp;
    compareSwitch.lamp = ConsoleColours::blueLamp;
    glueLeds.count = 24;
    glueLeds.range = 12.0f;
    for (auto* widget : std::initializer_list<juce::Component*> { &limiterToggle, &orvToggle, &orvAutoToggle,
                                                                  &learnToggle, &compareSwitch, &glueLeds })
        widget->repaint();

    relistenButton.onClick = [this] { processor.restartListening(); };

    // COMPARE is a listening aid of the processor's, never a parameter; its lamp follows the
    // processor (tick), not the click.
    compareSwitch.setOn (processor.isCompareEngaged());
    compareSwitch.onToggle = [this] (bool wanted)
    {
        processor.setCompareEngaged (wanted);
        compareSwitch.setOn (processor.isCompareEngaged());
    };

    // Switched off, LEARN leaves its trim in effect until the user clears it: Delete on the switch,
    // or a click on the trim in the read-out.
    learnToggle.onDeleteKey = [this]
    {
        if (! learnToggle.isOn())
            processor.clearLearnedTrim();
    };
    setUpControlTexts();
    setUpKeyboard();

    statusLabel.setFont (Fonts::engraved (12.0f));
    statusLabel.setColour (juce::Label::textColourId, ConsoleColours::statusText);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setMinimumHorizontalScale (1.0f); // a long status wraps rather than squeezes: it shares the well
    statusLabel.setEditable (false, false, false);

    panel.addAndMakeVisible (truePeakToggle);
    panel.addAndMakeVisible (loudnessReadout);
    truePeakToggle.lamp = ConsoleColours::redLamp;
    loudnessReadout.onResetIntegrated = [this] { processor.resetIntegratedLoudness(); };
    loudnessReadout.onResetTruePeak = [this] { processor.resetTruePeakHold(); };
    loudnessReadout.onClearLearnedTrim = [this] { processor.clearLearnedTrim(); };
    loudnessReadout.setTargetControl (&targetControl);

    // The pill shows and hides itself; its first refresh happens before the layout exists, so the
    // visibility callback goes in afterwards.
    auto pill = std::make_unique<hxupdate::UpdatePill> (productId, ORVANE_VERSION_STRING, pillStyle());
    pill->refresh();
    updatePill = std::move (pill);
    updatePill->onVisibilityChange = [this] { resized(); };
    panel.addChildComponent (*updatePill);

    setDesignSize (EditorLayout::designWidth, EditorLayout::designHeight);
}

OrvaneEditor::~OrvaneEditor()
{
    // COMPARE is a listening aid: with its switch gone the master plays again.
    processor.setCompareEngaged (false);

    // The pill goes before every widget, taking an open details panel with it.
    updatePill.reset();
}

void OrvaneEditor::resized()
{
    HxEditorBase::resized();

    // Until the design size is set (during construction) the panel has no size to lay out.
    if (getDesignWidth() <= 0 || getDesignHeight() <= 0)
        return;

    const auto width = panel.getWidth(), height = panel.getHeight();
    const auto wood = panel.finish.wood;

    if (updatePill != nullptr)
        updatePill->setBounds (EditorLayout::pillBounds (width, height, wood, updatePill->getPreferredWidth()));

    const auto f = EditorLayout::layoutFor (width, height, wood);

    // Rebuilding the background is the expensive part of a layout: only for sections that changed.
    if (! EditorLayout::holdsSections (panel.sections, f.sections))
    {
        panel.sections.clearQuick();
        for (const auto& section : f.sections)
            panel.sections.add (section);
        panel.cache = {};
        panel.repaint();
    }

    inputMeter.setBounds (f.inputMeter);
    outputMeter.setBounds (f.outputMeter);

    // The row keeps its button rectangles itself; a changed width or gap needs them rebuilt even when
    // its bounds stay the same.
    modeRow.maxButtonWidth = EditorLayout::modeButtonMaxWidth;
    modeRow.gap = EditorLayout::modeButtonGap;
    modeRow.setBounds (f.modeRow);
    modeRow.resized();

    limiterToggle.setBounds (f.limiterToggle);
    glueLeds.setBounds (f.glueLeds);
    glueCaption.setBounds (f.glueCaption);

    const auto knobs = getToneKnobs();
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->placeIn (f.toneKnobCells[i], EditorLayout::toneKnobDiameter);

    tube.setBounds (f.tube);
    tubeCaption.setBounds (f.tubeCaption);

    orvToggle.setBounds (f.orvToggle);
    orvAutoToggle.setBounds (f.orvAutoToggle);
    relistenButton.setBounds (f.relistenButton);
    learnToggle.setBounds (f.learnToggle);
    compareSwitch.setBounds (f.compareSwitch);
    amountKnob.placeIn (f.amountCell, EditorLayout::restorationKnobDiameter);
    dehissKnob.placeIn (f.dehissCell, EditorLayout::restorationKnobDiameter);
    reviveKnob.placeIn (f.reviveCell, EditorLayout::restorationKnobDiameter);
    statusLabel.setBounds (f.statusLabel);

    truePeakToggle.setBounds (f.truePeakToggle);
    loudnessReadout.setBounds (f.loudnessReadout);
}

//==============================================================================
// Words, scales and keys of the controls.

std::vector<std::pair<juce::Component*, ControlTexts::Control>> OrvaneEditor::controlsInFocusOrder()
{
    using C = ControlTexts::Control;
    return { { &modeRow, C::modes },
             { &limiterToggle, C::limiter },
             { &truePeakToggle, C::truePeak },
             { &inputKnob, C::input },
             { &driveKnob, C::drive },
             { &warmthKnob, C::warmth },
             { &biasKnob, C::bias },
             { &mixKnob, C::mix },
             { &outputKnob, C::output },
             { &orvToggle, C::orv },
             { &orvAutoToggle, C::autoListen },
             { &relistenButton, C::relisten },
             { &learnToggle, C::learn },
             { &compareSwitch, C::compare },
             { &amountKnob, C::amount },
             { &dehissKnob, C::dehiss },
             { &reviveKnob, C::revive },
             { &targetControl, C::target } };
}

void OrvaneEditor::setUpControlTexts()
{
    for (auto& [component, control] : controlsInFocusOrder())
    {
        component->setTitle (ControlTexts::title (control));
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (component))
            tip->setTooltip (ControlTexts::tooltip (control));
    }

    for (int i = 0; i < modeRow.choices.size(); ++i)
        modeRow.tips.add (ControlTexts::modeTooltip (i));

    // The gain knobs read in signed decibels on a scale of 6 dB steps with unity marked; the knobs'
    // key steps are 0.5 dB (0.1 with Shift), the others a hundredth of their range.
    for (auto* gain : { &inputKnob, &outputKnob })
    {
        gain->signedValues = true;
        gain->numLabels = 5;
        gain->markPosition = 0.5f;
        gain->stepSize = 0.5;
    }

    for (auto* knob : { &driveKnob, &warmthKnob, &dehissKnob, &reviveKnob })
        knob->appliedColour = ConsoleColours::amberLamp;
    amountKnob.stepSize = 1.0;
}

void OrvaneEditor::setUpKeyboard()
{
    // Tab visits the faceplate section by section, left to right and top to bottom within each.
    int order = 0;
    for (auto& entry : controlsInFocusOrder())
        entry.first->setExplicitFocusOrder (++order);
}

void OrvaneEditor::showApplied (HxKnob& knob, const AppliedValues::Knob& state, bool orv, float amountPercent)
{
    switch (state.source)
    {
        case AppliedValues::Source::analysis:
        {
            const auto position = knob.positionFor (state.value);
            knob.setAppliedPosition (position);
            knob.setNote (ControlTexts::setByOrvAi (knob.valueText (position),
                                                    knob.valueText (knob.getTargetPosition()), amountPercent));
            break;
        }
        case AppliedValues::Source::idle:
            knob.setAppliedPosition (-1.0f);
            knob.setNote (orv ? ControlTexts::idleUntilRemastered() : ControlTexts::idleWhileOrvOff());
            break;
        case AppliedValues::Source::own:
            knob.setAppliedPosition (-1.0f);
            knob.setNote ({});
            break;
    }
}

//==============================================================================
float OrvaneEditor::driveNormalised() const
{
    return driveParameter != nullptr ? driveParameter->getValue() : 0.5f;
}

float OrvaneEditor::plainValue (const char* id) const
{
    const auto* raw = processor.apvts.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

bool OrvaneEditor::tick()
{
    const auto inputPeak = processor.inputPeak.load();
    const auto outputPeak = processor.outputPeak.load();
    const auto glueReductionDb = processor.glueReductionDb.load();
    inputMeter.setDb (StatusLine::meterReadingDb (inputPeak));
    outputMeter.setDb (StatusLine::meterReadingDb (outputPeak));

    // The tube flickers while signal flows. A host that stops calling the processor leaves its last
    // peak published, unchanged: after half a second of that the tube glows steady.
    ticksSinceOutputMoved = outputPeak != lastOutputPeak ? 0 : juce::jmin (ticksSinceOutputMoved + 1, 1000);
    lastOutputPeak = outputPeak;
    const auto live = StatusLine::carriesSignal (outputPeak) && ticksSinceOutputMoved < ticksOfStalePeak;
    tube.setGlow (StatusLine::tubeGlow (driveNormalised(), outputPeak), live);
    glueLeds.setLevel (glueReductionDb);

    StatusLine::Analysis analysis;
    analysis.listenState = processor.listenState.load();
    analysis.crestDb = processor.crestDb.load();
    analysis.hissDb = processor.hissDb.load();
    analysis.autoDehiss = processor.autoDehiss.load();
    analysis.autoRevive = processor.autoRevive.load();
    analysis.autoDrive = processor.autoDrive.load();
    analysis.autoWarmth = processor.autoWarmth.load();

    const auto orv = orvToggle.isOn();
    const auto autoListen = orvAutoToggle.isOn();

    // setEnabled does nothing (and repaints nothing) when the state is unchanged.
    const auto amount = plainValue (ParameterIds::amount);
    const auto usable = StatusLine::availability (orv, autoListen, analysis.listenState, amount);
    for (auto* control : std::initializer_list<juce::Component*> { &orvAutoToggle, &relistenButton, &statusLabel })
        control->setEnabled (usable.orvControls);
    dehissKnob.setEnabled (usable.restorationKnobs);
    reviveKnob.setEnabled (usable.restorationKnobs);
    amountKnob.setEnabled (usable.amountKnob);
    amountKnob.setNote (usable.amountKnob ? juce::String() : ControlTexts::amountIdle());

    // What is in effect on the knobs Orv AI can drive, blended by AMOUNT.
    AppliedValues::Own own;
    own.drive = plainValue (ParameterIds::drive);
    own.warmth = plainValue (ParameterIds::warmth);
    own.dehiss = plainValue (ParameterIds::dehiss);
    own.revive = plainValue (ParameterIds::revive);
    const auto applied = AppliedValues::forState (orv, autoListen, analysis, own, amount);
    showApplied (driveKnob, applied.drive, orv, amount);
    showApplied (warmthKnob, applied.warmth, orv, amount);
    showApplied (dehissKnob, applied.dehiss, orv, amount);
    showApplied (reviveKnob, applied.revive, orv, amount);

    // An unchanged status costs nothing: the label is not touched at all.
    if (const auto text = StatusLine::text (orv, autoListen, analysis); text != statusLabel.getText())
        statusLabel.setText (text, juce::dontSendNotification);

    refreshLoudness();

    // Signal flowing moves the meters (and with them the loudness and the analysis); the tube's
    // flicker settles half a second after the output stops. Everything else follows a control the
    // user or the host moves, and shows at the next tick, however slow.
    const auto metersMoved = inputPeak != lastInputPeak || glueReductionDb != lastGlueReductionDb;
    lastInputPeak = inputPeak;
    lastGlueReductionDb = glueReductionDb;
    return metersMoved || ticksSinceOutputMoved < ticksOfStalePeak;
}

// The read-out measures against the target in effect (the user's or the mode's) and the mode's
// ceiling, and says what LEARN and COMPARE are doing; TRUE PEAK does nothing while the limiter is off.
void OrvaneEditor::refreshLoudness()
{
    const auto modeIndex =
        modeParameter != nullptr ? juce::roundToInt (modeParameter->convertFrom0to1 (modeParameter->getValue())) : 0;
    const auto& mode = kModes[(size_t) juce::jlimit (0, (int) kModes.size() - 1, modeIndex)];

    // The target in effect by the processor's own rule, from the parameters as they are now (the
    // processor publishes the same at its next block, which a stopped host may never run).
    ParameterValues values;
    values.mode = modeIndex;
    values.targetLufs = plainValue (ParameterIds::target);
    const auto target = resolvedTargetLufs (values);
    targetControl.setTargetInEffect (target);

    LoudnessReadout::Reading reading;
    reading.shortTermLufs = processor.outputShortTermLufs.load();
    reading.integratedLufs = processor.outputIntegratedLufs.load();
    reading.truePeakDb = processor.outputTruePeakDb.load();
    reading.targetLufs = target;
    reading.usersTarget = targetControl.isUsersOwn();
    reading.ceilingDb = mode.ceilingDb;
    reading.modeName = mode.label;
    reading.learnStatus = processor.learnStatus.load();
    reading.learnedTrimDb = processor.learnedTrimDb.load();
    reading.compareHeard = processor.compareHeard.load();
    reading.compareGainDb = processor.compareGainDb.load();
    loudnessReadout.setReading (reading);

    truePeakToggle.setEnabled (limiterToggle.isOn());
    compareSwitch.setOn (processor.isCompareEngaged());
}
