#include "ModeTable.h"
#include "gui/editor/ControlTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (ControlTexts, EveryControlHasItsOwnTitleAndTooltip)
{
    std::set<juce::String> titles, tooltips;
    for (const auto& entry : ControlTexts::all())
    {
        SCOPED_TRACE (entry.title);
        EXPECT_EQ (&ControlTexts::entryFor (entry.control), &entry) << "one entry per control";
        EXPECT_TRUE (juce::String (entry.title).isNotEmpty());
        EXPECT_GT (juce::String (entry.tooltip).length(), 20) << "a tooltip says what the control does";
        EXPECT_TRUE (titles.insert (entry.title).second) << "titles are distinct";
        EXPECT_TRUE (tooltips.insert (entry.tooltip).second) << "tooltips are distinct";
    }
}

TEST (ControlTexts, EachModeTooltipGivesItsTargetAndCeiling)
{
    // The numbers as a mastering engineer reads them, written out independently of the table.
    const std::pair<const char*, const char*> expected[] = {
        { "-10.5 LUFS", "-0.3 dBTP" }, { "-9.5 LUFS", "-1.0 dBTP" }, { "-10.5 LUFS", "-1.0 dBTP" },
        { "-13.0 LUFS", "-0.5 dBTP" }, { "-9.0 LUFS", "-0.3 dBTP" }, { "-14.0 LUFS", "-1.0 dBTP" },
    };
    ASSERT_EQ (std::size (expected), kModes.size());

    std::set<juce::String> seen;
    for (size_t i = 0; i < kModes.size(); ++i)
    {
        const auto tip = ControlTexts::modeTooltip ((int) i);
        SCOPED_TRACE (tip);
        EXPECT_TRUE (tip.startsWith (juce::String (kModes[i].label) + ":"));
        EXPECT_TRUE (tip.contains (expected[i].first));
        EXPECT_TRUE (tip.contains (expected[i].second));
        EXPECT_TRUE (seen.insert (tip).second);
    }

    EXPECT_TRUE (ControlTexts::modeTooltip (-1).isEmpty());
    EXPECT_TRUE (ControlTexts::modeTooltip ((int) kModes.size()).isEmpty());
}

TEST (ControlTexts, ModeTooltipsDescribeTheToneFromTheTable)
{
    EXPECT_EQ (ControlTexts::modeTooltip (4), "CLUB: loudness target -9.0 LUFS, ceiling -0.3 dBTP.\n"
                                              "High-pass 25 Hz, lows +3.0 dB, presence +1.0 dB at 4.5 kHz, "
                                              "air +1.0 dB, glue 1.5:1, mono bass.");
    EXPECT_EQ (ControlTexts::modeTooltip (0), "CD: loudness target -10.5 LUFS, ceiling -0.3 dBTP.\n"
                                              "High-pass 20 Hz, glue 1.3:1.");
}
} // namespace
