#include "gui/widgets/ValueEntry.h"

#include <gtest/gtest.h>

namespace
{
using ValueEntry::Outcome;

struct ParseCase
{
    const char* typed;
    Outcome outcome;
    double value;
    friend std::ostream& operator<< (std::ostream& os, const ParseCase& c) { return os << '"' << c.typed << '"'; }
};

// A gain control from -12 to +12 dB.
class TypedGain : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (TypedGain, IsAcceptedClampedOrRefused)
{
    const auto result = ValueEntry::parse (juce::String::fromUTF8 (GetParam().typed), -12.0, 12.0, "dB");
    EXPECT_EQ (result.outcome, GetParam().outcome);
    if (result.outcome == Outcome::accepted || result.outcome == Outcome::clamped)
    {
        EXPECT_DOUBLE_EQ (result.value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P (
    ValueEntry, TypedGain,
    ::testing::Values (
        // Numbers in range, as people type them.
        ParseCase { "-6", Outcome::accepted, -6.0 }, ParseCase { "+4.5 dB", Outcome::accepted, 4.5 },
        ParseCase { "4.5dB", Outcome::accepted, 4.5 }, ParseCase { "  -3.25 DB ", Outcome::accepted, -3.25 },
        ParseCase { "\xe2\x88\x92"
                    "6",
                    Outcome::accepted, -6.0 }, // the typographic minus
        ParseCase { "2,5", Outcome::accepted, 2.5 }, ParseCase { ".5", Outcome::accepted, 0.5 },
        ParseCase { "-0", Outcome::accepted, 0.0 }, ParseCase { "12", Outcome::accepted, 12.0 },
        // Numbers beyond the range stop at its ends.
        ParseCase { "15", Outcome::clamped, 12.0 }, ParseCase { "-40 dB", Outcome::clamped, -12.0 },
        ParseCase { "12.05", Outcome::clamped, 12.0 },
        ParseCase { "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                    "99999999999999999999999999999999999999999999999999999999999999999999999999",
                    Outcome::clamped, 12.0 },
        // Not a value: refused.
        ParseCase { "loud", Outcome::refused, 0.0 }, ParseCase { "6 kHz", Outcome::refused, 0.0 },
        ParseCase { "6 %", Outcome::refused, 0.0 }, ParseCase { "1e1", Outcome::refused, 0.0 },
        ParseCase { "inf", Outcome::refused, 0.0 }, ParseCase { "nan", Outcome::refused, 0.0 },
        ParseCase { "--6", Outcome::refused, 0.0 }, ParseCase { "6-", Outcome::refused, 0.0 },
        ParseCase { "1.2.3", Outcome::refused, 0.0 }, ParseCase { "-", Outcome::refused, 0.0 },
        ParseCase { ".", Outcome::refused, 0.0 }, ParseCase { "0x10", Outcome::refused, 0.0 },
        ParseCase { "dB", Outcome::refused, 0.0 }, ParseCase { "1,5.0", Outcome::refused, 0.0 },
        // Nothing typed changes nothing.
        ParseCase { "", Outcome::empty, 0.0 }, ParseCase { "   ", Outcome::empty, 0.0 }));

TEST (ValueEntry, AControlWithoutAUnitTakesBareNumbersOnly)
{
    EXPECT_EQ (ValueEntry::parse ("7.25", 0.0, 10.0, {}).outcome, Outcome::accepted);
    EXPECT_EQ (ValueEntry::parse ("7.25 dB", 0.0, 10.0, {}).outcome, Outcome::refused);
    EXPECT_EQ (ValueEntry::parse ("50%", 0.0, 100.0, "%").value, 50.0);
}

TEST (ValueEntry, KeyStepsGoToTheNextGridLine)
{
    struct Case
    {
        double value, step;
        int direction;
        double expected;
    };
    // A -12...+12 control.
    const Case cases[] = {
        { 0.0, 0.5, 1, 0.5 },        { 0.0, 0.5, -1, -0.5 },  // on the grid: one step
        { 0.3, 0.5, 1, 0.5 },        { 0.3, 0.5, -1, 0.0 },   // between lines: the nearer one that way first
        { -0.3, 0.5, 1, 0.0 },       { -0.3, 0.5, -1, -0.5 }, //
        { 0.5000001, 0.5, 1, 1.0 },                           // a value a rounding off the grid counts as on it
        { 0.4999999, 0.5, -1, 0.0 },                          //
        { 11.8, 0.5, 1, 12.0 },      { 12.0, 0.5, 1, 12.0 },  // the ends hold
        { -12.0, 0.5, -1, -12.0 },   { 0.3, 5.0, 1, 3.0 },    // a big step's grid counts from the bottom end
        { 0.3, 0.1, 1, 0.4 },        { 0.3, 0.0, 1, 0.3 },    // no step, no change
        { 0.3, 0.5, 0, 0.3 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ValueEntry::stepped (c.value, c.step, c.direction, -12.0, 12.0), c.expected, 1e-9)
            << c.value << " by " << c.step << " towards " << c.direction;
}
} // namespace
