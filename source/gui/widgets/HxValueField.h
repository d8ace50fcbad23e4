#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small text field a control opens for typing an exact value: one line in the read-out's
// typeface, centred, in the look-and-feel's well colours. When the owner refuses what was typed, the
// field empties, its outline turns red and it shows the accepted range in red until the next
// keystroke.
class HxValueField
    : public juce::TextEditor
    , private juce::TextEditor::Listener
{
public:
    static constexpr float fontHeight = 10.5f;
    static constexpr int maximumLength = 24;

    HxValueField();
    ~HxValueField() override;

    // Empties the field and shows `hint` (the range) in the refusal colour.
    void showRefusal (const juce::String& hint);
    bool isShowingRefusal() const noexcept { return refusing; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    bool refusing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxValueField)
};
