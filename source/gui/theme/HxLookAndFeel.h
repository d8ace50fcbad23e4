#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rack look for JUCE's standard controls (text buttons, labels, combo boxes, popup menus,
// tooltips, alert windows, the corner resizer): warm near-black surfaces, cream text, the orange
// accent and the theme typefaces. Every text it draws goes through Paint::utf8. Installed once on the
// whole editor; everything not overridden here is LookAndFeel_V4's.
//
// A text button's "on" colour comes from its property "onColour" (hexadecimal ARGB text such as
// "ff2f6db5") when set, else the palette's orange.
class HxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    HxLookAndFeel();
    ~HxLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Beside the mouse, on the side facing the middle of `parentArea`, and kept inside it.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // A triangle of dots, shown only while hovered or dragged.
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Corner size of a text button of `buttonHeight`: 0.3 of the body height, at most 5.
    static float buttonCornerSize (int buttonHeight);

    // Height of the text-button font for `buttonHeight`: 0.42 of it, kept within 9 to 11.
    static float textButtonFontHeight (int buttonHeight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxLookAndFeel)
};
