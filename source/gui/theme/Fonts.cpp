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

namespace
{
// The embedded typefaces, created together the first time any theme font is asked for. They are
// released when JUCE shuts down rather than at static destruction: by then the framework's glyph
// caches and leak checks are gone, and a debug build would report the glyphs as leaked. A plug-in
// host that initialises JUCE again gets them loaded again.
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr oswald = loadTypeface (BinaryData::Oswald_ttf, (size_t) BinaryData::Oswald_ttfSize);
    const juce::Typeface::Ptr bebas = loadTypeface (BinaryData::BebasNeue_ttf, (size_t) BinaryData::BebasNeue_ttfSize);
    const juce::Typeface::Ptr righteous =
        loadTypeface (BinaryData::Righteous_ttf, (size_t) BinaryData::Righteous_ttfSize);
    const juce::Typeface::Ptr monoBold =
        loadTypeface (BinaryData::SpaceMonoBold_ttf, (size_t) BinaryData::SpaceMonoBold_ttfSize);

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr oswaldTypeface()
{
    return EmbeddedTypefaces::getInstance()->oswald;
}
juce::Typeface::Ptr bebasTypeface()
{
    return EmbeddedTypefaces::getInstance()->bebas;
}
juce::Typeface::Ptr righteousTypeface()
{
    return EmbeddedTypefaces::getInstance()->righteous;
}
juce::Typeface::Ptr monoBoldTypeface()
{
    return EmbeddedTypefaces::getInstance()->monoBold;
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
