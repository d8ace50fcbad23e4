#include "HxValueField.h"

#include "gui/theme/Fonts.h"
#include "gui/theme/Palette.h"

HxValueField::HxValueField()
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setScrollbarsShown (false);
    setPopupMenuEnabled (false);
    setSelectAllWhenFocused (true);
    setInputRestrictions (maximumLength);
    setJustification (juce::Justification::centred);
    setIndents (2, 2);
    setBorder ({ 1, 1, 1, 1 });
    setFont (Fonts::mono (fontHeight));
    addListener (this);
}

HxValueField::~HxValueField()
{
    removeListener (this);
}

void HxValueField::open (juce::Rectangle<int> bounds, const juce::String& text)
{
    if (! opened)
        focusBefore = juce::Component::getCurrentlyFocusedComponent();
    opened = true;

    setBounds (bounds);
    setText (text, false);
    setVisible (true);
    selectAll();
    if (isShowing())
        grabKeyboardFocus();
}

void HxValueField::close()
{
    // Closed first, so the focus loss that follows reads as a closed field's.
    opened = false;
    if (focusBefore != nullptr && focusBefore->isShowing())
        focusBefore->grabKeyboardFocus();
    else if (hasKeyboardFocus (false))
        giveAwayKeyboardFocus();
    focusBefore = nullptr;
    setVisible (false);
}

void HxValueField::showRefusal (const juce::String& hint)
{
    refusing = true;
    clear();
    setTextToShowWhenEmpty (hint, Hx::Palette::lampRed);
    setColour (juce::TextEditor::outlineColourId, Hx::Palette::lampRed);
    setColour (juce::TextEditor::focusedOutlineColourId, Hx::Palette::lampRed);
    repaint();
}

void HxValueField::textEditorTextChanged (juce::TextEditor&)
{
    // The first keystroke after a refusal starts afresh in the ordinary look. (Change notices arrive
    // later, so the emptying that shows the refusal reports itself too: it leaves the field empty.)
    if (! refusing || getText().isEmpty())
        return;

    refusing = false;
    setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
    removeColour (juce::TextEditor::outlineColourId);
    removeColour (juce::TextEditor::focusedOutlineColourId);
    repaint();
}
