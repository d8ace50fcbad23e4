#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hxupdate
{
// Text from the feed as one line: every control character (line breaks, tabs, escapes, C1
// controls) and the Unicode line and paragraph separators become a space, runs of white space
// shrink to one, and the ends are trimmed. The framework draws a line break on a new line even
// where only one line fits, which would put a feed's text over whatever lies below. Only the first
// maxDisplayChars characters are kept: no line of the pill or the card shows more, and measuring
// and drawing cost grows with the length.
inline constexpr int maxDisplayChars = 500;
juce::String singleLine (const juce::String& text);

// Breaks one line of text into at most maxLines lines no wider than `width` in `font`: between
// words where it can, inside a word only when the word alone is wider. The last line returned may
// be followed by more text that did not fit in maxLines.
juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width, int maxLines);
} // namespace hxupdate
