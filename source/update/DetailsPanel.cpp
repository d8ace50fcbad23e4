/*
 * Shows a release as a card over the whole window: the constructor flattens the feed's title,
 * subtitle and notes into single lines, resized wraps the notes and asks DetailsLayout for the
 * card and button rectangles, and paint draws the card and its rows from that layout. Download,
 * the close button, Escape and clicks outside the card end in close, which hides the panel and
 * posts onClose to run later. Skip first records the skipped version and calls onSkipped, then
 * closes only if the panel still exists.
 */
#include "DetailsPanel.h"

#include "BrowserLauncher.h"
#include "DetailsLayout.h"
#include "DisplayText.h"
#include "UpdateFiles.h"

namespace hxupdate
{
DetailsPanel::DetailsPanel (const Release& releaseToShow, const juce::String& runningVersion, const Style& styleToUse,
                            std::function<void()> closeCallback, std::function<void()> skippedCallback)
    : release (releaseToShow)
    , style (styleToUse)
    , onClose (std::move (closeCallback))
    , onSkipped (std::move (skippedCallback))
    , downloadButton ("DOWNLOAD " + singleLine (release.version), style.accent, style.pillText, style.font,
                      style.cornerRadius)
    , skipButton ("SKIP THIS VERSION", juce::Colours::transparentBlack, style.dimText, style.font, style.cornerRadius)
    , closeButton (style.dimText, style.cornerRadius)
{
    // Whatever the feed holds is shown on the lines it belongs on (see singleLine).
    title = singleLine (release.name) + " " + singleLine (release.version) + " is available";
    subtitle = "You have " + runningVersion;

    if (release.date.isNotEmpty())
        subtitle << juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  released ")) << singleLine (release.date);

    for (const auto& note : release.notes)
        if (const auto line = singleLine (note); line.isNotEmpty())
            notes.add (line);

    // Gives the card at least one note line to show when the feed's notes are all empty.
    if (notes.isEmpty())
        notes.add ("Fixes and improvements.");

    addAndMakeVisible (downloadButton);
    addAndMakeVisible (skipButton);
    addAndMakeVisible (closeButton);
    // Critical releases cannot be skipped; resized passes this visibility to the layout, which
    // then gives the download button the whole row.
    skipButton.setVisible (! release.critical);
    closeButton.setTooltip ("Close");

    downloadButton.onClick = [this] { download(); };
    skipButton.onClick = [this] { skip(); };
    closeButton.onClick = [this] { close(); };

    setWantsKeyboardFocus (true);
}

DetailsPanel::~DetailsPanel() = default;

void DetailsPanel::download()
{
    openInBrowser (release.url);
    close();
}

void DetailsPanel::skip()
{
    recordSkippedVersion (release.product, release.version);

    // onSkipped may destroy this panel; the SafePointer turns null then, so close is not called on
    // a deleted object.
    const juce::Component::SafePointer<DetailsPanel> self (this);

    if (onSkipped)
        onSkipped();

    if (self != nullptr)
        close();
}

void DetailsPanel::close()
{
    // Hidden at once so it stops drawing and taking clicks; onClose is posted to run after the
    // current event has been handled.
    setVisible (false);

    if (onClose)
        juce::MessageManager::callAsync (onClose);
}

void DetailsPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! card.contains (e.getPosition()))
        close();
}

bool DetailsPanel::keyPressed (const juce::KeyPress& key)
{
    // Escape closes only with no modifier held; anything else returns false so the key goes on to
    // other listeners.
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                           juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    if (key.getKeyCode() == juce::KeyPress::escapeKey && (key.getModifiers().getRawFlags() & modifiers) == 0)
    {
        close();
        return true;
    }

    return false;
}

void DetailsPanel::parentSizeChanged()
{
    // The panel covers the whole window, also when the window is resized while it is open.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

juce::Font DetailsPanel::notesFont() const
{
    return style.font.withHeight (11.0f).withStyle (juce::Font::plain);
}

void DetailsPanel::resized()
{
    // The notes broken to the card's width; one line more than fits shows whether more follows.
    noteLines.clear();

    // Gathering stops once seven or more lines exist, the one spare line marking that more
    // follows; each entry records its text, whether it begins a note, and the note's index.
    for (int i = 0; i < notes.size() && (int) noteLines.size() <= maxNoteLines; ++i)
    {
        const auto lines = wrapText (notes[i], notesFont(), (float) noteTextWidth (getWidth()),
                                     maxNoteLines + 1 - (int) noteLines.size());

        for (int j = 0; j < lines.size(); ++j)
            noteLines.push_back ({ lines[j], j == 0, i });
    }

    // visibleNotes may be fewer than the wrapped lines when the panel is short; paint draws only
    // that many rows.
    const auto layout = layoutDetails (getWidth(), getHeight(), (int) noteLines.size(), skipButton.isVisible());
    visibleNotes = layout.visibleNotes;
    card = layout.card;
    closeButton.setBounds (layout.closeButton);
    downloadButton.setBounds (layout.downloadButton);
    skipButton.setBounds (layout.skipButton);
}

void DetailsPanel::paint (juce::Graphics& g)
{
    // A translucent black wash dims whatever lies under the panel.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x73));

    const auto cardArea = card.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    // The shadow reaches 2 pixels past each side, starting 1 pixel below the card's top and ending
    // 5 below its bottom.
    g.fillRoundedRectangle (cardArea.getX() - 2.0f, cardArea.getY() + 1.0f, cardArea.getWidth() + 4.0f,
                            cardArea.getHeight() + 4.0f, style.cornerRadius + 4.0f);

    g.setColour (style.cardFill);
    g.fillRoundedRectangle (cardArea, style.cornerRadius + 2.0f);

    g.setColour (style.accent);
    g.fillRoundedRectangle (cardArea.withWidth (4.0f), 2.0f);

    const auto text = layoutCardText (card, visibleNotes);

    // Each text keeps to its row, whatever marks its characters stack above or below the line.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (text.title);
        g.setColour (style.text);
        g.setFont (style.font.withHeight (13.5f));
        g.drawFittedText (title, text.title, juce::Justification::centredLeft, 1, 0.7f);
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (text.subtitle);
        g.setColour (style.dimText);
        g.setFont (style.font.withHeight (10.0f).withStyle (juce::Font::plain));
        g.drawFittedText (subtitle, text.subtitle, juce::Justification::centredLeft, 1, 0.8f);
    }

    g.setFont (notesFont());

    for (size_t i = 0; i < text.notes.size() && i < noteLines.size(); ++i)
    {
        const auto& row = text.notes[i];
        const auto& line = noteLines[i];

        if (line.startsNote)
        {
            g.setColour (style.accent);
            g.fillEllipse (row.bullet.toFloat().withSizeKeepingCentre (4.0f, 4.0f));
        }

        // The last line shown ends in an ellipsis when its note goes on below it.
        auto shown = line.text;

        // Appending the next line of the same note makes the text overflow its row, so
        // drawFittedText, with no horizontal squeezing allowed, shortens it.
        if (i + 1 == text.notes.size() && i + 1 < noteLines.size() && noteLines[i + 1].note == line.note)
            shown << " " << noteLines[i + 1].text;

        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (row.text);
        g.setColour (style.text.withAlpha ((juce::uint8) 0xe6));
        g.drawFittedText (shown, row.text, juce::Justification::centredLeft, 1, 1.0f);
    }
}
} // namespace hxupdate
