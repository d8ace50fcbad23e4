/*
 * Checks HxChoiceRow, a row of equal buttons bound to a choice parameter. layoutButtons and
 * hitIndex are tested as pure functions first. A fixture with six modes then drives clicks, host
 * automation and tooltips through the WidgetTest helpers. Selection is read both from the
 * parameter and from the row, and every click must end with no button held.
 */
#include "WidgetTestSupport.h"

#include "gui/widgets/HxChoiceRow.h"

#include <gtest/gtest.h>

namespace
{
TEST (HxChoiceRowLayout, CentresEqualButtonsWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        int n, width, maxWidth, gap;
        int buttonWidth, firstX;
    };
    // Width is (width − (n − 1) × gap) / n capped at maxWidth and centred, e.g. (490 − 40) / 6 =
    // 75 from x = 0. At 600 the six capped buttons take 556, leaving (600 − 556) / 2 = 22. The
    // narrow case shows a floor of 10: 90 in all, starting at (50 − 90) / 2 = −20.
    const Case cases[] = {
        { "the editor's mode row", 6, 490, 86, 8, 75, 0 },
        { "capped at the maximum", 6, 600, 86, 8, 86, 22 },
        { "one button", 1, 100, 86, 6, 86, 7 },
        { "too narrow: 10 wide, overhanging both edges", 6, 50, 86, 6, 10, -20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto buttons = HxChoiceRow::layoutButtons (c.n, c.width, 32, c.maxWidth, c.gap);
        ASSERT_EQ (buttons.size(), c.n);
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ (buttons[i], juce::Rectangle<int> (c.firstX + i * (c.buttonWidth + c.gap), 0, c.buttonWidth, 32));
    }

    // Zero buttons give an empty list.
    EXPECT_TRUE (HxChoiceRow::layoutButtons (0, 490, 32, 86, 8).isEmpty());
}

TEST (HxChoiceRowLayout, GapBelongsHalfToEachNeighbour)
{
    // Buttons 75 wide with a gap of 8: button 0 spans 0...74, button 1 83...157.
    const auto buttons = HxChoiceRow::layoutButtons (6, 490, 32, 86, 8);
    // The gap between buttons 0 and 1 runs from 75 to 82, and each neighbour claims 4 of it. Half
    // a gap also counts beyond the outer edges, so x = −4 still hits button 0 and 493 still hits
    // button 5, while −5 and 494 hit nothing. Rows outside 0 to 31 hit nothing.
    const std::pair<juce::Point<int>, int> cases[] = {
        { { 0, 0 }, 0 },    { { 78, 16 }, 0 },  { { 79, 16 }, 1 },  { { -4, 16 }, 0 },  { { -5, 16 }, -1 },
        { { 489, 31 }, 5 }, { { 494, 5 }, -1 }, { { 40, 32 }, -1 }, { { 40, -1 }, -1 },
    };

    for (const auto& [point, index] : cases)
        EXPECT_EQ (HxChoiceRow::hitIndex (buttons, 8, point), index) << point.toString();
}

//==============================================================================
class HxChoiceRowFixture : public ::testing::Test
{
protected:
    HxChoiceRowFixture()
    {
        // These limits reproduce the first layout case: six buttons, 75 wide, starting at x = 0.
        row.maxButtonWidth = 86;
        row.gap = 8;
        row.setSize (490, 32);
    }

    // The middle of button i.
    juce::Point<float> centreOf (int i) const { return row.getButtons()[i].getCentre().toFloat(); }

    WidgetTest::Processor processor;
    juce::RangedAudioParameter& mode = processor.parameter ("mode");
    HxChoiceRow row {
        mode, { "CD", "INSTAGRAM", "RADIO", "VINYL", "CLUB", "STREAMING" }, juce::Colour (0xfff0a12a), 52
    };
};

TEST_F (HxChoiceRowFixture, SelectsOnlyWhenReleasedOnTheButtonPressed)
{
    struct Case
    {
        const char* name;
        int down, up;
        bool enabled;
        int selected;
    };
    const Case cases[] = {
        { "click on a button", 3, 3, true, 3 },
        { "released over another button", 1, 4, true, 0 },
        { "disabled", 3, 3, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The value is reset to index 0 before each case, so an expected 0 means the click changed
        // nothing.
        mode.setValueNotifyingHost (0.0f);
        row.setEnabled (c.enabled);

        // A press and release at the centres of the two given buttons.
        WidgetTest::click (row, centreOf (c.down), centreOf (c.up));

        EXPECT_EQ (mode.convertFrom0to1 (mode.getValue()), (float) c.selected);
        EXPECT_EQ (row.getSelected(), c.selected);
        // A press index of −1 after release shows no button is left held.
        EXPECT_EQ (row.getPressedIndex(), -1);
    }
}

TEST_F (HxChoiceRowFixture, AClickInTheGapSelectsTheNearerButton)
{
    // (79, 16) lies in the gap, on button 1's half of it.
    WidgetTest::click (row, { 79, 16 }, { 79, 16 });
    EXPECT_EQ (row.getSelected(), 1);
}

TEST_F (HxChoiceRowFixture, FollowsHostAutomation)
{
    WidgetTest::automateFromAnotherThread (mode, mode.convertTo0to1 (4.0f));
    // A value set from another thread reaches the row only once the message queue is run.
    EXPECT_EQ (row.getSelected(), 0) << "the change arrives on the message thread";

    WidgetTest::dispatchPendingMessages();
    EXPECT_EQ (row.getSelected(), 4);

    // Set on the message thread, the new value shows at once.
    mode.setValueNotifyingHost (mode.convertTo0to1 (2.0f));
    EXPECT_EQ (row.getSelected(), 2);
}

TEST_F (HxChoiceRowFixture, ShowsAButtonsTipOrElseTheRowsTooltip)
{
    row.setTooltip ("Target: the loudness and tone each master mode aims for.");
    row.mouseMove (WidgetTest::mouseAt (row, centreOf (2)));
    EXPECT_EQ (row.getHovered(), 2);
    EXPECT_EQ (row.getTooltip(), "Target: the loudness and tone each master mode aims for.");

    // tips are matched to buttons by index. With only three given, button 5 falls back to the
    // row's own tooltip.
    row.tips = { "Compact disc", "Phones", "Broadcast" };
    EXPECT_EQ (row.getTooltip(), "Broadcast");

    row.mouseMove (WidgetTest::mouseAt (row, centreOf (5)));
    EXPECT_EQ (row.getTooltip(), "Target: the loudness and tone each master mode aims for.") << "no tip for it";

    row.mouseExit (WidgetTest::mouseAt (row, { -50, -50 }));
    EXPECT_EQ (row.getHovered(), -1);
}

TEST (HxChoiceRow, WithoutChoicesDrawsAndDoesNothing)
{
    WidgetTest::Processor processor;
    auto& mode = processor.parameter ("mode");
    mode.setValueNotifyingHost (mode.convertTo0to1 (2.0f));
    HxChoiceRow row (mode, {}, juce::Colours::orange, 86);
    row.setSize (200, 30);

    // With no choices there are no buttons to hit, so the click leaves the value at index 2.
    WidgetTest::click (row, { 100, 15 }, { 100, 15 });
    EXPECT_EQ (mode.convertFrom0to1 (mode.getValue()), 2.0f);
    EXPECT_TRUE (row.getButtons().isEmpty());
}
} // namespace
