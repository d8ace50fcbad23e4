#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A choice parameter shown as a row of lamp push-buttons, one per choice; the parameter's current
// choice is lit. A click selects its choice as one complete gesture when it is released on the
// button it started on. The lit button follows the parameter, never the click itself.
//
// From the keyboard the row is one stop (focus comes from Tab, never from a click): the arrow keys
// select the neighbouring choice, Home and End the first and last. Accessibility clients see a group
// of radio buttons, one per choice, with the button's tip as help.
class HxChoiceRow
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    HxChoiceRow (juce::RangedAudioParameter& parameter, juce::StringArray choices, juce::Colour lamp,
                 int maxButtonWidth);
    ~HxChoiceRow() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Asks the parameter for choice `index` as one complete gesture (nothing while disabled, for an
    // index out of range or for the current choice).
    void select (int index);

    // The button's own tip when it has one, else the row's general tooltip.
    juce::String getTooltip() override;

    // n buttons of equal width (at most maxButtonWidth, at least 10) centred in a row `width` wide;
    // a row too narrow for them overhangs both edges alike.
    static juce::Array<juce::Rectangle<int>> layoutButtons (int n, int width, int height, int maxButtonWidth, int gap);

    // The button under `point`, or -1. Each button owns half of the gap on either side of it.
    static int hitIndex (const juce::Array<juce::Rectangle<int>>& buttons, int gap, juce::Point<int> point) noexcept;

    int getSelected() const noexcept { return selected; }
    int getHovered() const noexcept { return hovered; }
    int getPressedIndex() const noexcept { return pressedIndex; }
    const juce::Array<juce::Rectangle<int>>& getButtons() const noexcept { return buttons; }

    // Settings the owner may assign, then call resized() or repaint().
    juce::StringArray choices;
    juce::StringArray tips; // optional tip per button
    juce::Colour lamp;
    int alertIndex = -1; // a button drawn with the alert lamp colour; -1 for none
    int maxButtonWidth;
    int gap = 6;

    // One button as accessibility clients see it: an invisible, click-through child over the button
    // with the radio button's role, the caption as title, the tip as help, checked when selected, and
    // a press that selects it.
    class ChoiceItem : public juce::Component
    {
    public:
        ChoiceItem (HxChoiceRow& owner, int index);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        class Handler;

        HxChoiceRow& owner;
        const int index;
    };

private:
    int indexAt (juce::Point<int> point) const noexcept { return hitIndex (buttons, gap, point); }

    int selected = 0;
    int hovered = -1;
    int pressedIndex = -1;
    juce::Array<juce::Rectangle<int>> buttons;
    std::vector<std::unique_ptr<ChoiceItem>> items; // the buttons as accessibility clients see them
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxChoiceRow)
};
