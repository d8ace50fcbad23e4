/*
 * Flattens feed text into one display line and breaks such a line into width-limited lines.
 * singleLine walks the text once, folding line breaks, controls and white space into single
 * spaces. wrapText packs space-separated words greedily and falls back to fittingPrefix to cut any
 * word wider than a line.
 */
#include "DisplayText.h"

namespace hxupdate
{
namespace
{
bool breaksTheLine (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// The longest start of `word` (at least one character) that fits into `width`.
int fittingPrefix (const juce::String& word, const juce::Font& font, float width)
{
    // Starts at one character so a word always advances, even when its first character alone is
    // wider than width.
    int length = 1;

    while (length < word.length() && font.getStringWidthFloat (word.substring (0, length + 1)) <= width)
        ++length;

    return length;
}
} // namespace

juce::String singleLine (const juce::String& text)
{
    juce::String line;
    bool pendingSpace = false;
    int kept = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && kept < maxDisplayChars;)
    {
        const auto c = p.getAndAdvance();

        if (breaksTheLine (c) || juce::CharacterFunctions::isWhitespace (c))
        {
            // Leading white space is dropped because line is still empty, and trailing white space
            // never shows because a space is written only before a following kept character.
            pendingSpace = line.isNotEmpty();
            continue;
        }

        if (pendingSpace)
            line << ' ';

        line << juce::String::charToString (c);
        pendingSpace = false;
        // Only non-space characters count toward maxDisplayChars, so the result can be longer by
        // the single spaces between them.
        ++kept;
    }

    return line;
}

juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    words.removeEmptyStrings();

    juce::StringArray lines;
    juce::String current;

    for (auto word : words)
    {
        if (lines.size() >= maxLines)
            break;

        const auto candidate = current.isEmpty() ? word : current + " " + word;

        if (font.getStringWidthFloat (candidate) <= width)
        {
            current = candidate;
            continue;
        }

        if (current.isNotEmpty())
            lines.add (current);

        // A word wider than a whole line is cut where the line ends.
        while (font.getStringWidthFloat (word) > width && word.length() > 1 && lines.size() < maxLines)
        {
            const auto length = fittingPrefix (word, font, width);
            lines.add (word.substring (0, length));
            word = word.substring (length);
        }

        current = word;
    }

    // When the cut loop filled maxLines, the leftover piece in current is dropped here.
    if (current.isNotEmpty() && lines.size() < maxLines)
        lines.add (current);

    return lines;
}
} // namespace hxupdate
