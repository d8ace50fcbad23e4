#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A glass vacuum tube whose filament glows with `glow` (0...1, written by the owner each tick), with
// a slight random flicker. The glow is smoothed on a 33 ms timer that runs for the widget's whole
// life; it repaints only when the smoothed value visibly moves.
class HxTube
    : public juce::Component
    , public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;
    static constexpr float visibleGlow = 0.02f; // at or below this, nothing glows

    HxTube();
    ~HxTube() override;

    float getShownGlow() const noexcept { return shownGlow; }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    float glow = 0.0f; // target glow, 0...1

private:
    float shownGlow = 0.0f;
    juce::Random rng { 31246 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxTube)
};
