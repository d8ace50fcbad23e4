#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hxupdate
{
// The details card's close control: a cross drawn as two strokes (a font's multiplication sign is
// a speck at card sizes), outlined like the card's other flat buttons. Its button text stays the
// multiplication sign, for accessibility and for anyone looking the button up by its text.
class CloseButton : public juce::Button
{
public:
    CloseButton (juce::Colour colour, float cornerRadius);
    ~CloseButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The cross's arms span this much of the button's smaller side, at least 7 pixels.
    static juce::Rectangle<float> crossArea (juce::Rectangle<float> bounds) noexcept;

private:
    juce::Colour colour;
    float cornerRadius;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
};
} // namespace hxupdate
