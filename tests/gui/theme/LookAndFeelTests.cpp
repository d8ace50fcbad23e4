/*
 * Checks HxLookAndFeel's sizing and drawing. It covers the button corner radius and text-button
 * font as functions of height, and where a tooltip is placed relative to the mouse and its area.
 * It also reads back rendered pixels of the button background and corner resizer through
 * PixelProbe. The pixel tests paint into a cleared ARGB image and sample single points, so their
 * coordinates depend on the button sizes set in each test.
 */
#include "PixelProbe.h"

#include "gui/theme/Fonts.h"
#include "gui/theme/HxLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
TEST (HxLookAndFeel, ButtonCornerIsThreeTenthsOfTheBodyUpToFive)
{
    // The expected values fit 0.3 × (height − 2) held within 0 to 5. For example, 12 gives 3.0, 40
    // would give 11.4 and is capped at 5, and 0 would go negative, so it is held at 0.
    const std::pair<int, float> cases[] = { { 12, 3.0f }, { 10, 2.4f }, { 18, 4.8f },
                                            { 40, 5.0f }, { 2, 0.0f },  { 0, 0.0f } };
    for (const auto& [height, corner] : cases)
        EXPECT_FLOAT_EQ (HxLookAndFeel::buttonCornerSize (height), corner) << "height " << height;
}

TEST (HxLookAndFeel, TextButtonFontIsMonoScaledWithTheButtonWithinNineToEleven)
{
    HxLookAndFeel lookAndFeel;
    juce::TextButton button;
    // The expected heights fit 0.42 × button height held within 9 to 11. For example, 24 gives
    // 10.08, 20 would give 8.4 and becomes 9, and 30 would give 12.6 and becomes 11.
    const std::pair<int, float> cases[] = { { 20, 9.0f }, { 24, 10.08f }, { 30, 11.0f }, { 8, 9.0f }, { 100, 11.0f } };
    for (const auto& [height, fontHeight] : cases)
    {
        const auto font = lookAndFeel.getTextButtonFont (button, height);
        EXPECT_NEAR (font.getHeight(), fontHeight, 1.0e-4f) << "height " << height;
        EXPECT_EQ (font.getTypefacePtr(), Fonts::monoBoldTypeface());
    }
}

//==============================================================================
struct TooltipCase
{
    const char* what;
    juce::Point<int> mouse;
    int side;  // +1: right of the mouse, -1: left of it
    int above; // +1: below the mouse, -1: above it
};

TEST (HxLookAndFeel, TooltipOpensTowardsTheMiddleOfTheScreen)
{
    HxLookAndFeel lookAndFeel;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // Each mouse position opens the tip away from the nearer screen edges. The exact centre (960,
    // 540) goes right and below, so a tie takes those sides.
    const TooltipCase cases[] = {
        { "top left", { 100, 100 }, +1, +1 },      { "bottom right", { 1800, 1000 }, -1, -1 },
        { "top right", { 1700, 80 }, -1, +1 },     { "bottom left", { 200, 900 }, +1, -1 },
        { "on the centre", { 960, 540 }, +1, +1 },
    };

    for (const auto& c : cases)
    {
        const auto r = lookAndFeel.getTooltipBounds ("Start listening again from here.", c.mouse, screen);
        ASSERT_GT (r.getWidth(), 14) << c.what;
        ASSERT_GT (r.getHeight(), 10) << c.what;
        // On the right the tip starts 24 pixels past the mouse. On the left it ends 12 pixels
        // short of it. Vertically the gap is 6 pixels either way.
        EXPECT_EQ (r.getX(), c.side > 0 ? c.mouse.x + 24 : c.mouse.x - r.getWidth() - 12) << c.what;
        EXPECT_EQ (r.getY(), c.above > 0 ? c.mouse.y + 6 : c.mouse.y - r.getHeight() - 6) << c.what;
    }
}

TEST (HxLookAndFeel, TooltipStaysInsideItsArea)
{
    HxLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area (100, 50, 300, 200);

    const auto nearEdge = lookAndFeel.getTooltipBounds ("Tip", { 110, 60 }, area);
    const auto outside = lookAndFeel.getTooltipBounds ("Tip", { 2000, 2000 }, area);
    // Placement is clamped into the area even when the mouse lies far outside it.
    for (const auto& r : { nearEdge, outside })
        EXPECT_TRUE (area.contains (r)) << r.toString();

    const auto tooLong = juce::String::repeatedString ("a very long tooltip text ", 40);
    const auto tiny = lookAndFeel.getTooltipBounds (tooLong, { 10, 10 }, { 0, 0, 50, 20 });
    // A text too long for the area gets the whole area rather than a larger box.
    EXPECT_EQ (tiny, juce::Rectangle<int> (0, 0, 50, 20));
}

//==============================================================================
struct ButtonCase
{
    const char* what;
    bool enabled, on;
    const char* onColour; // nullptr: no property
    // Expected alpha at the body's centre: 255 when enabled, about 115 when disabled.
    int centreAlpha;
    int dominant; // 0 red, 2 blue, -1 grey
    friend std::ostream& operator<< (std::ostream& os, const ButtonCase& c) { return os << c.what; }
};

class ButtonBody : public ::testing::TestWithParam<ButtonCase>
{
};

// Drawn pressed, so no shadow lies under the body and its pixels show its own alpha.
TEST_P (ButtonBody, ColourAndAlphaFollowToggleStatePropertyAndEnablement)
{
    // The green colour passed to drawButtonBackground is never the dominant channel in any case.
    // Only the toggle state and the onColour property decide the hue.
    const auto& c = GetParam();
    HxLookAndFeel lookAndFeel;
    juce::TextButton button ("GO");
    button.setSize (60, 24);
    button.setEnabled (c.enabled);
    button.setToggleState (c.on, juce::dontSendNotification);
    if (c.onColour != nullptr)
        button.getProperties().set ("onColour", c.onColour);

    const auto image = PixelProbe::paint (
        60, 26,
        [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, juce::Colours::green, false, true); });

    // (30, 13) is the middle of the 60 × 24 body once pressed, which moves it one pixel down in
    // the 26-pixel-high image.
    const auto centre = image.getPixelAt (30, 13);
    EXPECT_NEAR (centre.getAlpha(), c.centreAlpha, 1);

    const int channels[] = { centre.getRed(), centre.getGreen(), centre.getBlue() };
    // Grey is checked as red and blue within 12 of each other. Otherwise the dominant channel must
    // beat the other one by 60, with 2 - dominant picking blue for red and red for blue.
    if (c.dominant < 0)
        EXPECT_LT (std::abs (channels[0] - channels[2]), 12);
    else
        EXPECT_GT (channels[c.dominant], channels[2 - c.dominant] + 60);
}

// The stray-characters case shows a leading '#' in onColour still gives the blue accent.
INSTANTIATE_TEST_SUITE_P (HxLookAndFeel, ButtonBody,
                          ::testing::Values (ButtonCase { "off", true, false, nullptr, 255, -1 },
                                             ButtonCase { "on, default accent", true, true, nullptr, 255, 0 },
                                             ButtonCase { "on, blue accent", true, true, "ff2f6db5", 255, 2 },
                                             ButtonCase { "on, accent with stray characters", true, true, "#ff2f6db5",
                                                          255, 2 },
                                             ButtonCase { "disabled off", false, false, nullptr, 115, -1 },
                                             ButtonCase { "disabled on", false, true, "ff2f6db5", 115, 2 }));

TEST (HxLookAndFeel, PressedButtonLosesItsShadowAndSinksOnePixel)
{
    HxLookAndFeel lookAndFeel;
    juce::TextButton button ("GO");
    button.setSize (60, 24);

    for (const auto down : { false, true })
    {
        const auto image = PixelProbe::paint (
            60, 28, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, down); });
        // With the button up, row 1 lies solidly inside the body. Pressed, it does not. Row 24 is
        // covered either way, by the shadow or by the sunk body. Only the up button has shadow
        // reaching row 25.
        EXPECT_EQ (PixelProbe::alphaAt (image, 30, 1) > 200, ! down) << "body top row, down " << down;
        EXPECT_EQ (PixelProbe::alphaAt (image, 30, 24) > 0, true) << "below the body: shadow or the sunk body";
        EXPECT_EQ (PixelProbe::alphaAt (image, 30, 25) > 0, ! down) << "shadow beneath, down " << down;
    }
}

TEST (HxLookAndFeel, CornerResizerShowsOnlyWhileHoveredOrDragged)
{
    HxLookAndFeel lookAndFeel;
    const std::pair<bool, bool> states[] = { { false, false }, { true, false }, { false, true } };
    for (const auto& [over, dragging] : states)
    {
        const auto image = PixelProbe::paint (
            16, 16, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 16, 16, over, dragging); });
        // Nothing is drawn unless the resizer is hovered or dragged. When shown, a dot sits near
        // the bottom-right corner and the top-left stays empty.
        EXPECT_EQ (PixelProbe::anyPixelDrawn (image), over || dragging);
        if (over || dragging)
        {
            EXPECT_GT (PixelProbe::alphaAt (image, 12, 12), 0) << "dot at (w - 4, h - 4)";
            EXPECT_EQ (PixelProbe::alphaAt (image, 4, 4), 0) << "top-left stays clear";
        }
    }
}
} // namespace
