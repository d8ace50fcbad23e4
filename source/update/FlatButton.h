#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hxupdate
{
// A flat rounded button of the details panel: filled when its colour is opaque, outlined in its
// text colour when the fill is transparent.
class FlatButton : public juce::Button
{
public:
    FlatButton (const juce::String& buttonText, juce::Colour fill, juce::Colour textColour, juce::Font font,
                float cornerRadius);
    ~FlatButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour fill;
    juce::Colour textColour;
    juce::Font font;
    float cornerRadius;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatButton)
};
} // namespace hxupdate
