#include "DetailsPanel.h"

#include "BrowserLauncher.h"
#include "DetailsLayout.h"
#include "UpdateFiles.h"

namespace hxupdate
{
DetailsPanel::DetailsPanel (const Release& releaseToShow, const juce::String& runningVersion, const Style& styleToUse,
                            std::function<void()> closeCallback, std::function<void()> skippedCallback)
    : release (releaseToShow)
    , style (styleToUse)
    , onClose (std::move (closeCallback))
    , onSkipped (std::move (skippedCallback))
    , downloadButton ("DOWNLOAD " + release.version, style.accent, style.pillText, style.font, style.cornerRadius)
    , skipButton ("SKIP THIS VERSION", juce::Colours::transparentBlack, style.dimText, style.font, style.cornerRadius)
    , closeButton (style.dimText, style.cornerRadius)
{
    title = release.name + " " + release.version + " is available";
    subtitle = "You have " + runningVersion;

    if (release.date.isNotEmpty())
        subtitle << juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  released ")) << release.date;

    notes = release.notes;

    if (notes.isEmpty())
        notes.add ("Fixes and improvements.");

    addAndMakeVisible (downloadButton);
    addAndMakeVisible (skipButton);
    addAndMakeVisible (closeButton);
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

    const juce::Component::SafePointer<DetailsPanel> self (this);

    if (onSkipped)
        onSkipped();

    if (self != nullptr)
        close();
}

void DetailsPanel::close()
{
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

void DetailsPanel::resized()
{
    const auto layout = layoutDetails (getWidth(), getHeight(), notes.size(), skipButton.isVisible());
    visibleNotes = layout.visibleNotes;
    card = layout.card;
    closeButton.setBounds (layout.closeButton);
    downloadButton.setBounds (layout.downloadButton);
    skipButton.setBounds (layout.skipButton);
}

void DetailsPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x73));

    const auto cardArea = card.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRoundedRectangle (cardArea.getX() - 2.0f, cardArea.getY() + 1.0f, cardArea.getWidth() + 4.0f,
                            cardArea.getHeight() + 4.0f, style.cornerRadius + 4.0f);

    g.setColour (style.cardFill);
    g.fillRoundedRectangle (cardArea, style.cornerRadius + 2.0f);

    g.setColour (style.accent);
    g.fillRoundedRectangle (cardArea.withWidth (4.0f), 2.0f);

    const auto text = layoutCardText (card, visibleNotes);

    g.setColour (style.text);
    g.setFont (style.font.withHeight (13.5f));
    g.drawFittedText (title, text.title, juce::Justification::centredLeft, 1, 0.7f);

    g.setColour (style.dimText);
    g.setFont (style.font.withHeight (10.0f).withStyle (juce::Font::plain));
    g.drawFittedText (subtitle, text.subtitle, juce::Justification::centredLeft, 1, 0.8f);

    g.setFont (style.font.withHeight (11.0f).withStyle (juce::Font::plain));

    for (size_t i = 0; i < text.notes.size(); ++i)
    {
        const auto& row = text.notes[i];
        g.setColour (style.accent);
        g.fillEllipse (row.bullet.toFloat().withSizeKeepingCentre (4.0f, 4.0f));

        g.setColour (style.text.withAlpha ((juce::uint8) 0xe6));
        g.drawFittedText (notes[(int) i], row.text, juce::Justification::centredLeft, 1, 0.7f);
    }
}
} // namespace hxupdate
