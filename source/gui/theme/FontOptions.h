#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Hx
{
// Describes a font the way JUCE 8's juce::FontOptions does (a typeface, or a family name with style
// flags, plus a height in JUCE font-height units) and builds the JUCE 7 juce::Font from it. The theme
// creates every font through this class, so moving to JUCE 8 means replacing this one unit.
//
// A font made from a typeface takes its family and style from that typeface and adds no kerning,
// scaling or style flag of its own; callers add kerning with juce::Font::withExtraKerningFactor.
class FontOptions
{
public:
    // The default sans-serif family, plain, at the framework's default height.
    FontOptions() = default;

    // The default sans-serif family at `height` with juce::Font style flags.
    explicit FontOptions (float height, int styleFlags = juce::Font::plain);

    // A named family (or one of juce::Font's placeholder names) at `height` with style flags.
    FontOptions (const juce::String& typefaceName, float height, int styleFlags);

    // A specific typeface object, for example one created from embedded font data.
    explicit FontOptions (const juce::Typeface::Ptr& typeface);

    [[nodiscard]] FontOptions withHeight (float height) const;

    [[nodiscard]] juce::Font toFont() const;

private:
    juce::Typeface::Ptr typeface;
    juce::String name;
    int styleFlags = juce::Font::plain;
    float height = -1.0f; // below 0: the framework's default height
};
} // namespace Hx
