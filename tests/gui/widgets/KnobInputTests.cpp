#include "WidgetTestSupport.h"

#include "gui/widgets/HxKnob.h"

#include <gtest/gtest.h>

namespace
{
// What a host sees of a parameter: each gesture's start and end, and the values in between.
struct HostView : juce::AudioProcessorParameter::Listener
{
    explicit HostView (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { changedInGesture = changedInGesture || open; }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            ++begun;
        else
            ++ended;
        open = starting;
    }

    float plain() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    juce::RangedAudioParameter& parameter;
    int begun = 0, ended = 0;
    bool open = false, changedInGesture = false;
};

juce::MouseEvent rightClickAt (juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             position,
             now,
             1,
             false };
}

class KnobInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        knob.signedValues = true;
        knob.stepSize = 0.5;
        knob.placeIn ({ 0, 0, 130, 110 }, 56);
    }

    void set (float plain) { gain.setValueNotifyingHost (gain.convertTo0to1 (plain)); }
    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return knob.getSlider().keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    WidgetTest::Processor processor;
    juce::RangedAudioParameter& gain = processor.parameter ("gain"); // -12...+12, interval 0.1
    HxKnob knob { gain, "Input", HxKnob::Body::capDark, "dB" };
};

//==============================================================================
TEST_F (KnobInput, KeysStepTheValueAsCompleteGestures)
{
    struct Case
    {
        const char* what;
        float from;
        int key;
        juce::ModifierKeys mods;
        float to;
        const char* readout;
    };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        { "up", 0.0f, juce::KeyPress::upKey, {}, 0.5f, "+0.5 dB" },
        { "right", 0.3f, juce::KeyPress::rightKey, {}, 0.5f, "+0.5 dB" },
        { "down", 0.3f, juce::KeyPress::downKey, {}, 0.0f, "0.0 dB" },
        { "left", -11.8f, juce::KeyPress::leftKey, {}, -12.0f, "-12.0 dB" },
        { "fine up", 0.3f, juce::KeyPress::upKey, shift, 0.4f, "+0.4 dB" },
        { "fine down", 0.3f, juce::KeyPress::downKey, shift, 0.2f, "+0.2 dB" },
        { "page up", 0.3f, juce::KeyPress::pageUpKey, {}, 3.0f, "+3.0 dB" },
        { "page down", 0.3f, juce::KeyPress::pageDownKey, {}, -2.0f, "-2.0 dB" },
        { "home", 4.0f, juce::KeyPress::homeKey, {}, -12.0f, "-12.0 dB" },
        { "end", 4.0f, juce::KeyPress::endKey, {}, 12.0f, "+12.0 dB" },
        { "up at the top", 12.0f, juce::KeyPress::upKey, {}, 12.0f, "+12.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (c.from);
        HostView host (gain);
        EXPECT_TRUE (press (c.key, c.mods));
        EXPECT_NEAR (host.plain(), c.to, 1e-4f);

        // One gesture per key, none when nothing changes.
        const auto moved = c.to != c.from;
        EXPECT_EQ (host.begun, moved ? 1 : 0);
        EXPECT_EQ (host.ended, host.begun);
        EXPECT_EQ (host.changedInGesture, moved);

        EXPECT_TRUE (knob.isReadoutVisible()) << "the value shows, even at an end";
        EXPECT_EQ (knob.readoutText(), c.readout);
    }
}

TEST_F (KnobInput, LeavesOtherKeysAndShortcutsToTheHost)
{
    set (1.0f);
    HostView host (gain);
    const std::pair<int, juce::ModifierKeys> keys[] = {
        { juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::commandModifier) },
        { juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::altModifier) },
        { juce::KeyPress::spaceKey, {} }, // the host's transport
        { juce::KeyPress::tabKey, {} },
        { 'a', {} },
    };
    for (const auto& [key, mods] : keys)
        EXPECT_FALSE (press (key, mods)) << key;

    knob.setEnabled (false);
    EXPECT_FALSE (press (juce::KeyPress::upKey));
    EXPECT_FALSE (press (juce::KeyPress::returnKey));
    EXPECT_FALSE (knob.isEntryOpen());

    EXPECT_EQ (host.begun, 0);
    EXPECT_NEAR (host.plain(), 1.0f, 1e-4f);
}

TEST_F (KnobInput, StepsDefaultToAHundredthOfTheRangeAndTheParameterInterval)
{
    auto& amount = processor.parameter ("amount"); // 0...100, interval 0.1
    HxKnob percent (amount, "Amount", HxKnob::Body::steel, "%");
    EXPECT_DOUBLE_EQ (percent.coarseStep(), 1.0);
    EXPECT_NEAR (percent.fineStep(), 0.1, 1e-7);

    auto& level = processor.parameter ("level"); // 0...1, continuous
    HxKnob continuous (level, "Level", HxKnob::Body::steel, "");
    EXPECT_DOUBLE_EQ (continuous.coarseStep(), 0.01);
    EXPECT_DOUBLE_EQ (continuous.fineStep(), 0.001);
}

//==============================================================================
TEST_F (KnobInput, TypedValuesAreAcceptedClampedOrRefused)
{
    struct Case
    {
        const char* typed;
        ValueEntry::Outcome outcome;
        float value; // the parameter afterwards
        bool fieldStaysOpen;
        const char* readout; // what the read-out says afterwards; empty: it does not show
    };
    const Case cases[] = {
        { "-6.5 dB", ValueEntry::Outcome::accepted, -6.5f, false, "-6.5 dB" },
        { "+3", ValueEntry::Outcome::accepted, 3.0f, false, "+3.0 dB" },
        { "15", ValueEntry::Outcome::clamped, 12.0f, false, "+12.0 dB max" },
        { "-99", ValueEntry::Outcome::clamped, -12.0f, false, "-12.0 dB min" },
        { "loud", ValueEntry::Outcome::refused, 1.0f, true, "" },
        { "", ValueEntry::Outcome::empty, 1.0f, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        set (1.0f);
        while (knob.isTimerRunning())
            knob.timerCallback();

        HostView host (gain);
        knob.openEntry();
        ASSERT_TRUE (knob.isEntryOpen());
        EXPECT_EQ (knob.getEntry()->getText(), "+1.0 dB") << "the field starts from the current value";
        EXPECT_FALSE (knob.isReadoutVisible()) << "the field takes the read-out's place";

        knob.getEntry()->setText (c.typed, false);
        EXPECT_EQ (knob.commitEntry(), c.outcome);

        EXPECT_NEAR (host.plain(), c.value, 1e-4f);
        EXPECT_EQ (host.begun, c.value != 1.0f ? 1 : 0) << "a set value is one gesture";
        EXPECT_EQ (host.ended, host.begun);
        EXPECT_EQ (knob.isEntryOpen(), c.fieldStaysOpen);
        EXPECT_EQ (knob.getEntry()->isVisible(), c.fieldStaysOpen);

        if (juce::String (c.readout).isNotEmpty())
        {
            EXPECT_TRUE (knob.isReadoutVisible());
            EXPECT_EQ (knob.readoutText(), c.readout);
        }

        if (c.fieldStaysOpen)
        {
            // Refused: the field empties, shows the range, and keeps listening.
            EXPECT_TRUE (knob.getEntry()->isShowingRefusal());
            EXPECT_TRUE (knob.getEntry()->getText().isEmpty());
            EXPECT_EQ (knob.getEntry()->getTextToShowWhenEmpty(), "-12 to +12 dB");

            knob.getEntry()->setText ("2", true);
            WidgetTest::dispatchPendingMessages();
            EXPECT_FALSE (knob.getEntry()->isShowingRefusal()) << "typing again clears the refusal";
            EXPECT_EQ (knob.commitEntry(), ValueEntry::Outcome::accepted);
            EXPECT_NEAR (host.plain(), 2.0f, 1e-4f);
        }
    }
}

TEST_F (KnobInput, AClampedValuesNoteGoesWithTheNextChange)
{
    knob.openEntry();
    knob.getEntry()->setText ("20", false);
    ASSERT_EQ (knob.commitEntry(), ValueEntry::Outcome::clamped);
    EXPECT_EQ (knob.readoutText(), "+12.0 dB max");

    set (-3.0f); // automation
    EXPECT_EQ (knob.readoutText(), "-3.0 dB");
}

TEST_F (KnobInput, ReturnOrARightClickOpensTheFieldReturnSetsEscapeCancels)
{
    set (-2.0f);
    HostView host (gain);

    // Return in the field sets what was typed.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    ASSERT_TRUE (knob.isEntryOpen());
    knob.getEntry()->setText ("-4", false);
    knob.getEntry()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    WidgetTest::dispatchPendingMessages();
    EXPECT_FALSE (knob.isEntryOpen());
    EXPECT_NEAR (host.plain(), -4.0f, 1e-4f);

    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    knob.getEntry()->setText ("5", false);
    knob.getEntry()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    WidgetTest::dispatchPendingMessages(); // the field reports its keys a moment later
    EXPECT_FALSE (knob.isEntryOpen());

    knob.getSlider().mouseDown (rightClickAt (knob.getSlider(), { 30.0f, 30.0f }));
    EXPECT_TRUE (knob.isEntryOpen());
    EXPECT_FALSE (knob.isDragging()) << "a right-click does not turn the knob";
    knob.cancelEntry();

    EXPECT_EQ (host.begun, 1) << "only the value set with Return";
    EXPECT_NEAR (host.plain(), -4.0f, 1e-4f);

    knob.setEnabled (false);
    knob.openEntry();
    EXPECT_FALSE (knob.isEntryOpen()) << "a disabled knob takes no typed value";
}

//==============================================================================
TEST_F (KnobInput, AccessibilityClientsSeeASliderWithTitleUnitAndTheTypedEntryRules)
{
    set (-6.0f);
    knob.setTooltip ("Input level.");
    knob.setNote ("Set elsewhere.");

    // (Without a window the framework hands out no handlers; the ones it would hand out are made here.)
    const auto handler = knob.getSlider().createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "Input");
    EXPECT_EQ (handler->getHelp(), "Input level.\nSet elsewhere.");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), "-6.0 dB");
    EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), -12.0);
    EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), 12.0);

    value->setValueAsString ("+4.5 dB");
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 4.5f, 1e-4f);
    value->setValueAsString ("loud");
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 4.5f, 1e-4f) << "refused text changes nothing";
    value->setValueAsString ("30");
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 12.0f, 1e-4f);

    // The knob itself stays out of the way: one element, not two.
    EXPECT_TRUE (knob.createAccessibilityHandler()->isIgnored());
}

TEST_F (KnobInput, KeyboardFocusComesFromTabNotFromAClick)
{
    EXPECT_TRUE (knob.getSlider().getWantsKeyboardFocus());
    EXPECT_FALSE (knob.getSlider().getMouseClickGrabsKeyboardFocus());
}
} // namespace
