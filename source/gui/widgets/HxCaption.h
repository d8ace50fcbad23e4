#pragma once

#include "gui/theme/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An engraved label on the faceplate whose colour follows the panel's finish unless the owner sets
// one. Letter-spaced text ("S T A G E") is drawn as the word it spells.
class HxCaption : public juce::Component
{
public:
    explicit HxCaption (juce::String text);
    ~HxCaption() override;

    void paint (juce::Graphics& g) override;

    // The text as drawn: encoding repaired, letter-spacing collapsed, upper-cased.
    static juce::String displayText (const juce::String& text);

    // The colour drawn for `colour` on `finish`: labelGrey means "follow the finish".
    static juce::Colour textColour (juce::Colour colour, const Hx::Finish& finish) noexcept;

    // Settings the owner may assign, then repaint().
    juce::String text;
    juce::Colour colour { Hx::Palette::labelGrey }; // labelGrey: automatic
    float size = 7.5f;                              // the font is size + 2.5, at least 9
    float depth = 0.3f;                             // engraving kerning, used up to 0.2

private:
    // displayText of `shownFor`, kept so that repaints do not rebuild it.
    juce::String shownFor, shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxCaption)
};
