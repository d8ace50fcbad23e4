#include "Fonts.h"

#include "FontOptions.h"

#include <BinaryData.h>

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace Fonts
{
namespace
{
// JUCE 7's FreeType loader dereferences a null face when FreeType rejects the data, so where fonts
// go through FreeType the data is tried on a private FreeType instance first.
bool platformCanRead (const void* data, size_t numBytes)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened =
        FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return opened;
#else
    juce::ignoreUnused (data, numBytes);
    return true;
#endif
}
} // namespace

juce::Typeface::Ptr loadTypeface (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! platformCanRead (data, numBytes))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);

    // A face the platform could not parse has no family name and no glyphs.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Font fontOrFallback (const juce::Typeface::Ptr& typeface, float height, const juce::String& fallbackTypefaceName)
{
    if (typeface != nullptr)
        return Hx::FontOptions (typeface).withHeight (height).toFont();

    return Hx::FontOptions (fallbackTypefaceName, height, juce::Font::bold).toFont();
}

// Function-local statics: created once, thread-safely, on first use; released at exit.
juce::Typeface::Ptr oswaldTypeface()
{
    static const auto typeface = loadTypeface (BinaryData::Oswald_ttf, (size_t) BinaryData::Oswald_ttfSize);
    return typeface;
}

juce::Typeface::Ptr bebasTypeface()
{
    static const auto typeface = loadTypeface (BinaryData::BebasNeue_ttf, (size_t) BinaryData::BebasNeue_ttfSize);
    return typeface;
}

juce::Typeface::Ptr righteousTypeface()
{
    static const auto typeface = loadTypeface (BinaryData::Righteous_ttf, (size_t) BinaryData::Righteous_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoBoldTypeface()
{
    static const auto typeface =
        loadTypeface (BinaryData::SpaceMonoBold_ttf, (size_t) BinaryData::SpaceMonoBold_ttfSize);
    return typeface;
}

juce::Font engraved (float height)
{
    return fontOrFallback (oswaldTypeface(), height, juce::Font::getDefaultSansSerifFontName());
}

juce::Font plate (float height)
{
    return fontOrFallback (bebasTypeface(), height, juce::Font::getDefaultSansSerifFontName());
}

juce::Font righteous (float height)
{
    return fontOrFallback (righteousTypeface(), height, juce::Font::getDefaultSansSerifFontName());
}

juce::Font mono (float height)
{
    return fontOrFallback (monoBoldTypeface(), height, juce::Font::getDefaultMonospacedFontName());
}
} // namespace Fonts
