#include "HxCaption.h"

#include "FinishTone.h"
#include "gui/theme/Fonts.h"
#include "gui/theme/Paint.h"
#include "gui/theme/RackPanel.h"

HxCaption::HxCaption (juce::String textToShow)
    : text (std::move (textToShow))
{
    setInterceptsMouseClicks (false, false);
}

HxCaption::~HxCaption() = default;

juce::String HxCaption::displayText (const juce::String& raw)
{
    // Repaired first: upper-casing mis-decoded bytes would make them unrepairable.
    auto shown = Paint::utf8 (raw);

    juce::StringArray tokens;
    tokens.addTokens (shown, " ", "");

    // Letter-spaced means at least five letters and at most one longer token. The empty tokens
    // between the spaces of a word break ("G L U E   C O M P") do not count against it.
    int letters = 0, longer = 0;
    for (const auto& token : tokens)
    {
        if (token.isEmpty())
            continue;
        if (token.length() == 1)
            ++letters;
        else
            ++longer;
    }

    if (letters + longer >= 5 && longer <= 1)
    {
        // Three spaces mark a word break; a private-use character holds it while the rest go.
        const juce::String wordBreak = juce::String::charToString ((juce::juce_wchar) 0xe000);
        shown = shown.replace ("   ", wordBreak).removeCharacters (" ").replace (wordBreak, " ");
    }

    return shown.toUpperCase();
}

juce::Colour HxCaption::textColour (juce::Colour chosen, const Hx::Finish& finish) noexcept
{
    if (chosen != Hx::Palette::labelGrey)
        return chosen;
    return finish.useAlt ? finish.altLegend.withAlpha ((juce::uint8) 0xcc) : finish.legendDim;
}

void HxCaption::paint (juce::Graphics& g)
{
    if (shownFor != text)
    {
        shownFor = text;
        shownText = displayText (text);
    }

    const auto finish = RackPanel::nearestFinish (*this);
    Paint::engrave (g, shownText, getLocalBounds().toFloat(), textColour (colour, finish),
                    Fonts::engraved (juce::jmax (9.0f, size + 2.5f)), juce::Justification::centred,
                    FinishTone::onLight (finish), juce::jmin (0.2f, depth));
}
