#include "WidgetTestSupport.h"

#include "gui/widgets/HxKnob.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

//==============================================================================
struct LegendCase
{
    const char* text;
    const char* legend;
    friend std::ostream& operator<< (std::ostream& os, const LegendCase& c) { return os << '"' << c.text << '"'; }
};

class KnobLegendRule : public ::testing::TestWithParam<LegendCase>
{
};

TEST_P (KnobLegendRule, ShortensParameterTexts)
{
    EXPECT_EQ (HxKnob::legendFor (GetParam().text), juce::String (GetParam().legend));
}

INSTANTIATE_TEST_SUITE_P (HxKnob, KnobLegendRule,
                          ::testing::Values (LegendCase { "-12.0 dB", "-12" }, LegendCase { "+6.0 dB", "+6" },
                                             LegendCase { "2.50 kHz", "2.5k" }, LegendCase { "1.5", "1.5" },
                                             LegendCase { "Off", "OFF" }, LegendCase { "Bypass", "BYPA" },
                                             LegendCase { "-", "-" }, LegendCase { "+", "+" }, LegendCase { ".", "." },
                                             LegendCase { "  1.96 ", "2" }, LegendCase { "-3.27 dB", "-3.3" },
                                             LegendCase { "12.6 %", "13" }, LegendCase { "+0.0 dB", "0" },
                                             LegendCase { "-0.04", "0" }, LegendCase { "Auto mode", "AUTO" },
                                             LegendCase { "15 kHz", "15k" }));

//==============================================================================
TEST (HxKnobGeometry, SizesTheComponentFromTheDiameter)
{
    struct Case
    {
        int diameter;
        bool showScale;
        int width, height;
        float centreY;
    };
    // Legends are at least 9.5 high (readable at 1x): d 60 has r 30, band 16.625, scale radius 37.2.
    // d 84 gives 10.92, clamped to 10.5.
    const Case cases[] = {
        { 60, true, 123, 125, 16.0f + 16.625f + 37.2f },  { 60, false, 94, 95, 16.0f + 2.0f + 37.2f },
        { 36, true, 93, 95, 16.0f + 16.625f + 22.32f },   { 56, true, 118, 120, 16.0f + 16.625f + 34.72f },
        { 84, true, 158, 158, 16.0f + 18.375f + 52.08f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.diameter);
        const auto g = HxKnob::geometryFor (c.diameter, c.showScale);
        EXPECT_EQ (g.width, c.width);
        EXPECT_EQ (g.height, c.height);
        EXPECT_FLOAT_EQ (g.centre.x, (float) c.width / 2.0f);
        EXPECT_NEAR (g.centre.y, c.centreY, 1e-4f);
    }
}

TEST (HxKnobGeometry, CountsLegendsAndTicks)
{
    struct Case
    {
        int diameter;
        bool autoLabels;
        int numLabels, givenLabels;
        int legends, ticks;
    };
    const Case cases[] = {
        { 41, true, 6, 0, 3, 9 },                             // small knobs: minimum, middle, maximum
        { 42, true, 6, 0, 6, 11 },                            // a legend on every major tick
        { 56, true, 0, 0, 0, 3 },                             // no legends: the ends and the middle
        { 56, true, -2, 0, 0, 3 }, { 36, false, 4, 4, 4, 7 }, // given legends are not thinned out on small knobs
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.diameter);
        const auto marks = HxKnob::scaleMarksFor (c.diameter, c.autoLabels, c.numLabels, c.givenLabels);
        EXPECT_EQ (marks.legends, c.legends);
        EXPECT_EQ (marks.ticks, c.ticks);
    }
}

TEST (HxKnobGeometry, PointerSweepsFromSevenThirtyToFourThirty)
{
    EXPECT_FLOAT_EQ (HxKnob::pointerAngle (-1.0f, -1.0f), 1.25f * pi);
    EXPECT_FLOAT_EQ (HxKnob::pointerAngle (-1.0f, 0.5f), 2.0f * pi); // unknown drawn position: the target
    EXPECT_FLOAT_EQ (HxKnob::pointerAngle (0.0f, 0.7f), 1.25f * pi);
    EXPECT_FLOAT_EQ (HxKnob::pointerAngle (1.3f, 1.0f), 2.75f * pi);
}

//==============================================================================
class HxKnobFixture : public ::testing::Test
{
protected:
    WidgetTest::Processor processor;
    juce::RangedAudioParameter& gain = processor.parameter ("gain");
    juce::RangedAudioParameter& amount = processor.parameter ("amount");
    juce::RangedAudioParameter& level = processor.parameter ("level"); // continuous, no steps

    // Ticks until the timer stops, at most `limit`.
    static int settle (HxKnob& knob, int limit = 500)
    {
        int ticks = 0;
        while (knob.isTimerRunning() && ticks < limit)
        {
            knob.timerCallback();
            ++ticks;
        }
        return ticks;
    }
};

TEST_F (HxKnobFixture, StartsOnTheParameterWithoutEasing)
{
    amount.setValueNotifyingHost (0.3f);
    HxKnob knob (amount, "Amount", HxKnob::Body::steel, "");

    EXPECT_FLOAT_EQ (knob.getTargetPosition(), 0.3f);
    EXPECT_FLOAT_EQ (knob.getShownPosition(), 0.3f);
    EXPECT_EQ (knob.getWidth(), 123);
    EXPECT_EQ (knob.getHeight(), 125);
}

TEST_F (HxKnobFixture, PointerEasesTowardsAutomationAndTheTimerStopsOnceSettled)
{
    HxKnob knob (level, "Level", HxKnob::Body::silver, "");
    settle (knob);
    ASSERT_FALSE (knob.isTimerRunning());

    // A long way, back, and a step just under the snapping distance.
    for (const auto target : { 1.0f, 0.2f, 0.2004f })
    {
        SCOPED_TRACE (target);
        level.setValueNotifyingHost (target);
        ASSERT_TRUE (knob.isTimerRunning());
        ASSERT_NEAR (knob.getTargetPosition(), target, 1e-6f);
        EXPECT_TRUE (knob.isReadoutVisible()) << "automation shows the new value for a moment";

        // Each tick covers 45 % of what remains while more than 0.0005 remains, then snaps.
        while (std::abs (knob.getTargetPosition() - knob.getShownPosition()) > 0.0005f)
        {
            const auto before = knob.getShownPosition();
            knob.timerCallback();
            EXPECT_NEAR (knob.getShownPosition(), before + 0.45f * (knob.getTargetPosition() - before), 1e-6f);
            EXPECT_TRUE (knob.isTimerRunning());
        }

        knob.timerCallback();
        EXPECT_EQ (knob.getShownPosition(), knob.getTargetPosition());

        // Then the read-out goes, and the timer with it: an idle knob keeps no timer running.
        EXPECT_LE (settle (knob), HxKnob::readoutFramesAfterChange + 1);
        EXPECT_FALSE (knob.isTimerRunning());
        EXPECT_FALSE (knob.isReadoutVisible());
    }
}

TEST_F (HxKnobFixture, DoubleClickResetsOnlyAnEnabledKnobButAlwaysShowsTheReadout)
{
    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled);
        HxKnob knob (gain, "Input", HxKnob::Body::capDark, "dB");
        gain.setValueNotifyingHost (0.9f);
        settle (knob);
        knob.setEnabled (enabled);

        knob.getSlider().mouseDoubleClick (WidgetTest::mouseAt (knob.getSlider(), { 10.0f, 10.0f }, 2));

        EXPECT_NEAR (gain.getValue(), enabled ? gain.getDefaultValue() : 0.9f, 1e-6f);
        EXPECT_EQ (knob.getReadoutFrames(), HxKnob::readoutFramesAfterChange);
        EXPECT_TRUE (knob.isReadoutVisible());
        EXPECT_TRUE (knob.isTimerRunning());

        // The read-out outlasts the pointer's easing, then goes, and the timer with it.
        EXPECT_EQ (settle (knob), HxKnob::readoutFramesAfterChange + 1);
        EXPECT_FALSE (knob.isReadoutVisible());
    }
}

TEST_F (HxKnobFixture, ReadoutStaysWhileDraggingAndForItsFramesAfter)
{
    HxKnob knob (amount, "Amount", HxKnob::Body::steel2, "");
    settle (knob);

    knob.getSlider().onDragStart();
    EXPECT_TRUE (knob.isReadoutVisible());
    EXPECT_EQ (settle (knob, 100), 100) << "the timer keeps running while the knob is held";

    knob.getSlider().onDragEnd();
    EXPECT_EQ (knob.getReadoutFrames(), HxKnob::readoutFramesAfterChange);
    for (int i = 0; i < HxKnob::readoutFramesAfterChange; ++i)
    {
        EXPECT_TRUE (knob.isReadoutVisible());
        knob.timerCallback();
    }
    EXPECT_FALSE (knob.isReadoutVisible());
}

TEST_F (HxKnobFixture, ReadoutAddsTheUnitOnce)
{
    gain.setValueNotifyingHost (gain.convertTo0to1 (-6.0f));
    EXPECT_EQ (HxKnob (gain, "Input", HxKnob::Body::steel, "dB").readoutText(), "-6.0 dB");
    EXPECT_EQ (HxKnob (gain, "Input", HxKnob::Body::steel, "").readoutText(), "-6.0");

    // A parameter that writes its unit itself does not get it twice, whatever its case.
    juce::AudioParameterFloat labelled (juce::ParameterID { "labelled", 1 }, "Labelled", { -12.0f, 12.0f, 0.1f }, -6.0f,
                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                            [] (float value, int) { return juce::String (value, 1) + " dB"; }));
    EXPECT_EQ (HxKnob (labelled, "Input", HxKnob::Body::steel, "DB").readoutText(), "-6.0 dB");

    // A formatter speaks for itself: no unit is added.
    HxKnob formatted (gain, "Input", HxKnob::Body::steel, "dB");
    formatted.valueToText = [] (float position) { return juce::String (position, 2); };
    EXPECT_EQ (formatted.readoutText(), "0.25");
}

TEST_F (HxKnobFixture, AutomaticLegendsSpanTheParameterRange)
{
    HxKnob knob (gain, "Input", HxKnob::Body::capDark, "");

    knob.placeIn ({ 0, 0, 130, 110 }, 56);
    EXPECT_EQ (knob.getLegends(), juce::StringArray ({ "-12", "-7.2", "-2.4", "2.4", "7.2", "12" }));

    knob.placeIn ({ 0, 0, 100, 78 }, 36);
    EXPECT_EQ (knob.getLegends(), juce::StringArray ({ "-12", "0", "12" }));

    knob.valueToText = [] (float t) { return juce::String (juce::roundToInt (t * 100.0f)) + " %"; };
    knob.placeIn ({ 0, 0, 100, 78 }, 36);
    EXPECT_EQ (knob.getLegends(), juce::StringArray ({ "0", "50", "100" }));

    knob.autoLabels = false;
    knob.labels = { "LO", "HI" };
    EXPECT_EQ (knob.getLegends(), juce::StringArray ({ "LO", "HI" }));
}

TEST_F (HxKnobFixture, PlaceInCentresTheKnobInItsCell)
{
    HxKnob knob (amount, "Drive", HxKnob::Body::capDark, "");
    knob.placeIn ({ 54, 234, 130, 110 }, 56);

    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (54 + 65 - 59, 234 + 55 - 60, 118, 120));
    // The hit area is a square of 1.12 diameters on the knob's centre.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (28, 36, 63, 63));
}
} // namespace
