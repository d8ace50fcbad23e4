#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A bar graph of rectangular LEDs with peak hold: green, then amber, then red towards full scale.
// The owner pushes a level each tick; the bar rises at once, falls at range / 60 per 33 ms tick, and
// the peak holds for 18 ticks before it falls at range / 22 per tick onto the bar. The timer stops
// when nothing moves.
class LedRow
    : public juce::Component
    , public juce::Timer
{
public:
    // The strip of LEDs across the component.
    struct Layout
    {
        juce::Rectangle<float> strip;
        float gap = 0.0f;
        float cell = 0.0f; // LED length along the strip
        float step = 0.0f; // cell + gap
    };

    static constexpr int timerIntervalMs = 33;
    static constexpr int peakHoldTicks = 18;
    static constexpr float peakBrightness = 0.55f;

    LedRow();
    ~LedRow() override;

    // The level to show, in the row's units; clamped to 0...range.
    void setLevel (float newLevel);

    float getLevel() const noexcept { return level; }
    float getDisplay() const noexcept { return display; }
    float getPeak() const noexcept { return peak; }
    int getHoldFrames() const noexcept { return holdFrames; }

    // How lit LED `index` is (0 at the left or bottom): 1 under the bar, 0.55 for the LED that holds
    // the peak, else 0.
    float litAmount (int index) const noexcept;

    // Zone colour of the LED at level index k of n: red in the top 22 %, amber above the middle,
    // green below. A single LED is green.
    static juce::Colour zoneColour (int k, int n) noexcept;

    static Layout layoutFor (float width, float height, int count, bool vertical) noexcept;

    // LED `index` of `layout`, for a component `height` high.
    juce::Rectangle<float> ledBounds (const Layout& layout, int index) const noexcept;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    // Settings the owner may assign, then repaint().
    float range = 26.0f;    // full-scale value
    int count = 13;         // number of LEDs
    bool vertical = false;  // stacked bottom to top instead of left to right
    bool fromStart = false; // the bar grows from the first LED instead of the last

private:
    float level = 0.0f;
    float display = 0.0f;
    float peak = 0.0f;
    int holdFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedRow)
};
