#include "FontOptions.h"

namespace Hx
{
FontOptions::FontOptions (float heightToUse, int styleFlagsToUse)
    : styleFlags (styleFlagsToUse)
    , height (heightToUse)
{
}

FontOptions::FontOptions (const juce::String& typefaceName, float heightToUse, int styleFlagsToUse)
    : name (typefaceName)
    , styleFlags (styleFlagsToUse)
    , height (heightToUse)
{
}

FontOptions::FontOptions (const juce::Typeface::Ptr& typefaceToUse)
    : typeface (typefaceToUse)
{
}

FontOptions FontOptions::withHeight (float newHeight) const
{
    auto copy = *this;
    copy.height = newHeight;
    return copy;
}

juce::Font FontOptions::toFont() const
{
    if (typeface != nullptr)
    {
        const juce::Font font (typeface);
        return height >= 0.0f ? font.withHeight (height) : font;
    }

    const auto heightToUse = height >= 0.0f ? height : juce::Font().getHeight();

    if (name.isEmpty())
        return { heightToUse, styleFlags };

    return { name, heightToUse, styleFlags };
}
} // namespace Hx
