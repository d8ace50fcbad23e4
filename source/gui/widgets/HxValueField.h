#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small text field a control opens for typing an exact value: one line in the read-out's
// typeface, centred, in the look-and-feel's well colours. It opens over its owner with the current
// value selected and the keyboard focus, and on closing hands the focus back to whoever had it. When
// the owner refuses what was typed, the field empties, its outline turns red and it shows the
// accepted range in red until the next keystroke.
//
// The owner keeps one field for good and only shows and hides it, so none of the field's own
// callbacks (onReturnKey, onEscapeKey, onFocusLost) can outlive it.
class HxValueField
    : public juce::TextEditor
    , private juce::TextEditor::Listener
{
public:
    static constexpr float fontHeight = 10.5f;
    static constexpr int maximumLength = 24;

    HxValueField();
    ~HxValueField() override;

    // Shows the field at `bounds` (in its parent) holding `text`, all selected, with the focus when
    // it is on screen.
    void open (juce::Rectangle<int> bounds, const juce::String& text);
    // Hides it, giving the focus back to the component that had it before it opened.
    void close();
    bool isOpen() const noexcept { return opened; }

    // Empties the field and shows `hint` (the range) in the refusal colour.
    void showRefusal (const juce::String& hint);
    bool isShowingRefusal() const noexcept { return refusing; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    bool refusing = false;
    bool opened = false;
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxValueField)
};
