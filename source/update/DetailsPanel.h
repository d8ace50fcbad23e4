#pragma once

#include "CloseButton.h"
#include "FlatButton.h"
#include "Release.h"
#include "Style.h"

#include <functional>
#include <vector>

namespace hxupdate
{
// The card that describes an offered release, drawn over the whole window it is added to: title,
// subtitle, notes and three buttons (download, skip this version, close). Every way of closing it
// hides it at once and calls onClose on a later turn of the message loop, so the owner can delete
// it safely after the click that closed it.
class DetailsPanel : public juce::Component
{
public:
    DetailsPanel (const Release& release, const juce::String& runningVersion, const Style& style,
                  std::function<void()> onClose, std::function<void()> onSkipped);
    ~DetailsPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void close();

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getSubtitle() const noexcept { return subtitle; }
    const juce::StringArray& getNotes() const noexcept { return notes; }
    int getVisibleNotes() const noexcept { return visibleNotes; } // note lines shown
    juce::Rectangle<int> getCard() const noexcept { return card; }

    // One line of the notes as shown: a note broken to the card's width, at most the lines the
    // card can show.
    struct NoteLine
    {
        juce::String text;
        bool startsNote = false; // drawn with a bullet
        int note = 0;            // index into the notes
    };

    const std::vector<NoteLine>& getNoteLines() const noexcept { return noteLines; }

private:
    void parentSizeChanged() override;
    void download();
    void skip();
    juce::Font notesFont() const;

    Release release;
    Style style;
    std::function<void()> onClose;
    std::function<void()> onSkipped;
    juce::String title;
    juce::String subtitle;
    juce::StringArray notes; // one line each
    std::vector<NoteLine> noteLines;
    int visibleNotes = 1;
    juce::Rectangle<int> card;

    FlatButton downloadButton;
    FlatButton skipButton;
    CloseButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailsPanel)
};
} // namespace hxupdate
