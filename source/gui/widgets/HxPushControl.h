#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the rack's lamp push-buttons share: hover and press tracking, a press that counts only when
// it is released over the control (and only while the control and its ancestors are enabled), and
// the drawing as an illuminated push button, faded when disabled.
class HxPushControl
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    ~HxPushControl() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isHovered() const noexcept { return hover; }
    bool isPressed() const noexcept { return pressed; }

    // A release at integer position `releasePosition` (relative to the control) completes a press.
    static bool releasedInside (juce::Point<int> releasePosition, int width, int height) noexcept;

    // Opacity of a disabled control.
    static constexpr float disabledOpacity = 0.45f;

    juce::Colour lamp; // lamp colour; repaint after changing it

protected:
    explicit HxPushControl (juce::Colour lampColour);

    virtual void clicked() = 0;
    virtual bool isLit() const = 0;
    virtual juce::String caption() const = 0;

private:
    bool hover = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxPushControl)
};
