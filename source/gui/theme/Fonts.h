#pragma once

#include <juce_graphics/juce_graphics.h>

// The four typefaces of the rack look, embedded in the program. They are created once, on first use,
// from their embedded TrueType data and shared by every font made from them until JUCE shuts down.
// If the platform cannot read a typeface, its accessor returns null and its fonts fall back to a bold
// system family, so text still shows.
//
// Heights are JUCE font-height units. The fonts carry no kerning of their own: callers add it with
// juce::Font::withExtraKerningFactor.
namespace Fonts
{
juce::Font engraved (float height);  // Oswald Regular: engraved legends
juce::Font plate (float height);     // Bebas Neue: the panel title
juce::Font righteous (float height); // Righteous: brand lettering and alert titles
juce::Font mono (float height);      // Space Mono Bold: read-outs, combo boxes, text buttons

juce::Typeface::Ptr oswaldTypeface();
juce::Typeface::Ptr bebasTypeface();
juce::Typeface::Ptr righteousTypeface();
juce::Typeface::Ptr monoBoldTypeface();

// The building blocks of the accessors above.

// A typeface from TrueType data in memory, or null when the platform cannot read the data. (On
// Linux the framework hands back an empty typeface instead of failing; that counts as failure here.)
juce::Typeface::Ptr loadTypeface (const void* data, size_t numBytes);

// `typeface` at `height`, or `fallbackTypefaceName` (a family or one of juce::Font's placeholder
// names), bold, at `height` when the typeface is null.
juce::Font fontOrFallback (const juce::Typeface::Ptr& typeface, float height, const juce::String& fallbackTypefaceName);
} // namespace Fonts
