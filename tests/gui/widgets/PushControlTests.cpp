#include "WidgetTestSupport.h"

#include "gui/widgets/HxLampButton.h"
#include "gui/widgets/HxToggle.h"

#include <gtest/gtest.h>

namespace
{
// Presses, in the control's coordinates (the control is 100 x 28), and whether they count.
struct Press
{
    const char* name;
    bool enabled;
    juce::Point<float> down, up;
    bool exitsOnTheWay;
    bool counts;
};

const Press presses[] = {
    { "released inside", true, { 50, 14 }, { 60, 20 }, false, true },
    { "released on the last pixel", true, { 50, 14 }, { 99, 27 }, false, true },
    { "dragged out to the right", true, { 50, 14 }, { 100, 14 }, false, false },
    { "dragged out above", true, { 50, 14 }, { 50, -1 }, false, false },
    { "left and came back", true, { 50, 14 }, { 50, 14 }, true, false },
    { "disabled", false, { 50, 14 }, { 50, 14 }, false, false },
};

void press (juce::Component& control, const Press& p)
{
    control.mouseDown (WidgetTest::mouseAt (control, p.down));
    if (p.exitsOnTheWay)
    {
        control.mouseExit (WidgetTest::mouseAt (control, { 120, 14 }));
        control.mouseEnter (WidgetTest::mouseAt (control, p.up));
    }
    control.mouseUp (WidgetTest::mouseAt (control, p.up));
}

TEST (HxLampButton, CountsAPressOnlyWhenReleasedOverTheEnabledButton)
{
    for (const auto& p : presses)
    {
        SCOPED_TRACE (p.name);
        HxLampButton button ("RE-LISTEN");
        button.setSize (100, 28);
        button.setEnabled (p.enabled);
        int clicks = 0;
        button.onClick = [&] { ++clicks; };

        press (button, p);

        EXPECT_EQ (clicks, p.counts ? 1 : 0);
        EXPECT_FALSE (button.isPressed());
        EXPECT_FALSE (button.lit) << "the owner lights the lamp, not the click";
    }
}

TEST (HxLampButton, ReleaseWithoutAPressDoesNothing)
{
    HxLampButton button ("RE-LISTEN");
    button.setSize (100, 28);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.mouseUp (WidgetTest::mouseAt (button, { 50, 14 }));
    EXPECT_EQ (clicks, 0);
}

TEST (HxLampButton, DisabledByAnAncestorDoesNothing)
{
    juce::Component section;
    HxLampButton button ("RE-LISTEN");
    section.addAndMakeVisible (button);
    button.setSize (100, 28);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    section.setEnabled (false);
    WidgetTest::click (button, { 50, 14 }, { 50, 14 });
    EXPECT_EQ (clicks, 0);
}

TEST (HxPushControl, DrawsAtFortyFivePercentWhenDisabled)
{
    HxLampButton button ("LIMITER");
    button.setSize (100, 28);
    const auto enabled = button.createComponentSnapshot (button.getLocalBounds());
    button.setEnabled (false);
    const auto disabled = button.createComponentSnapshot (button.getLocalBounds());

    // The opaque bezel just under the top edge, and the lamp face in the middle.
    for (const auto point : { juce::Point (50, 2), juce::Point (50, 14) })
    {
        SCOPED_TRACE (point.toString());
        const auto full = enabled.getPixelAt (point.x, point.y).getAlpha();
        ASSERT_EQ (full, 255);
        EXPECT_NEAR (disabled.getPixelAt (point.x, point.y).getAlpha(), 0.45 * full, 2.0);
    }
}

//==============================================================================
class HxToggleFixture : public ::testing::Test
{
protected:
    WidgetTest::Processor processor;
    juce::RangedAudioParameter& parameter = processor.parameter ("switch");
};

TEST_F (HxToggleFixture, AClickAsksTheParameterAndTheLampFollowsIt)
{
    for (const auto& p : presses)
    {
        SCOPED_TRACE (p.name);
        parameter.setValueNotifyingHost (0.0f);
        HxToggle toggle (parameter, "LIMITER", "LIMITER");
        toggle.setSize (100, 28);
        toggle.setEnabled (p.enabled);

        press (toggle, p);
        EXPECT_EQ (parameter.getValue() > 0.5f, p.counts);
        EXPECT_EQ (toggle.isOn(), p.counts);

        press (toggle, p);
        EXPECT_FALSE (parameter.getValue() > 0.5f) << "a second click switches it back off";
        EXPECT_FALSE (toggle.isOn());
    }
}

TEST_F (HxToggleFixture, ReflectsTheParameterFromTheStartAndUnderAutomation)
{
    parameter.setValueNotifyingHost (1.0f);
    HxToggle toggle (parameter, "ON", "OFF");
    EXPECT_TRUE (toggle.isOn());

    WidgetTest::automateFromAnotherThread (parameter, 0.0f);
    WidgetTest::dispatchPendingMessages();
    EXPECT_FALSE (toggle.isOn());

    WidgetTest::automateFromAnotherThread (parameter, 1.0f);
    WidgetTest::dispatchPendingMessages();
    EXPECT_TRUE (toggle.isOn());
}

TEST_F (HxToggleFixture, ReadsOnOnlyAboveOneHalf)
{
    auto& level = processor.parameter ("level");
    HxToggle toggle (level, "ON", "OFF");

    for (const auto& [value, on] : { std::pair (0.0f, false), std::pair (0.5f, false), std::pair (0.51f, true),
                                     std::pair (1.0f, true), std::pair (0.2f, false) })
    {
        level.setValueNotifyingHost (value);
        EXPECT_EQ (toggle.isOn(), on) << value;
    }
}

} // namespace
