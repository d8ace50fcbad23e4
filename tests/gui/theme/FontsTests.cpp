/*
 * Checks the embedded-font helpers in Fonts. Each parameterised case pairs a typeface getter with
 * the font maker built on it and the size of its embedded TTF data. The test reads the typeface,
 * compares its family and style, builds a 12-point font from it and lays out the characters used
 * in captions. Two further tests cover the maker across heights, including zero, and cover
 * loadTypeface and fontOrFallback on unreadable or null data, where a bold font of the requested
 * name is used.
 */
#include "gui/theme/Fonts.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
struct TypefaceCase
{
    const char* family;
    const char* style;
    // Function pointers let one test body run against every getter and font maker pair listed
    // below.
    juce::Typeface::Ptr (*typeface)();
    juce::Font (*font) (float);
    int embeddedBytes;
    friend std::ostream& operator<< (std::ostream& os, const TypefaceCase& c) { return os << c.family; }
};

class EmbeddedTypeface : public ::testing::TestWithParam<TypefaceCase>
{
};

TEST_P (EmbeddedTypeface, LoadsFromTheEmbeddedDataWithItsFamilyAndStyle)
{
    const auto& c = GetParam();
    // A zero size would mean the font data was not embedded, so nothing else in the case is worth
    // checking.
    ASSERT_GT (c.embeddedBytes, 0);

    const auto typeface = c.typeface();
    ASSERT_NE (typeface, nullptr) << "the embedded font could not be read";
    EXPECT_EQ (typeface->getName(), juce::String (c.family));
    EXPECT_EQ (typeface->getStyle(), juce::String (c.style));

    // Fonts are made from that very typeface, not looked up by name among the system fonts.
    const auto font = c.font (12.0f);
    // Pointer equality shows the font holds the very typeface object the getter returned.
    EXPECT_EQ (font.getTypefacePtr(), typeface);
    EXPECT_EQ (font.getTypefaceName(), juce::String (c.family));
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);

    // The captions use the middle dot and the multiplication sign.
    for (const auto* text : { L"\u00b7", L"\u00d7", L"A" })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, juce::String (text), 0.0f, 0.0f);
        // getBoundingBox (0, -1, true) spans every glyph, whitespace included, so an empty box
        // means the typeface gave no outline for that character.
        EXPECT_FALSE (glyphs.getBoundingBox (0, -1, true).isEmpty()) << juce::String (text);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Fonts, EmbeddedTypeface,
    ::testing::Values (
        TypefaceCase { "Oswald", "Regular", Fonts::oswaldTypeface, Fonts::engraved, BinaryData::Oswald_ttfSize },
        TypefaceCase { "Bebas Neue", "Regular", Fonts::bebasTypeface, Fonts::plate, BinaryData::BebasNeue_ttfSize },
        TypefaceCase { "Righteous", "Regular", Fonts::righteousTypeface, Fonts::righteous,
                       BinaryData::Righteous_ttfSize },
        TypefaceCase { "Space Mono", "Bold", Fonts::monoBoldTypeface, Fonts::mono, BinaryData::SpaceMonoBold_ttfSize }),
    [] (const auto& test) { return juce::String (test.param.family).removeCharacters (" ").toStdString(); });

TEST (Fonts, EveryHeightSharesOneTypefaceAndZeroStillGivesAFont)
{
    const auto small = Fonts::engraved (9.5f), large = Fonts::engraved (30.0f), none = Fonts::engraved (0.0f);
    EXPECT_EQ (small.getTypefacePtr(), large.getTypefacePtr());
    EXPECT_EQ (none.getTypefacePtr(), large.getTypefacePtr());
    // A height of zero still yields a positive height, so a caller passing zero gets a usable
    // font.
    EXPECT_GT (none.getHeight(), 0.0f);
}

TEST (Fonts, UnreadableDataGivesNoTypefaceAndTheBoldFallback)
{
    const char garbage[] = "this is not a font file, only some text of the right sort of length";
    EXPECT_EQ (Fonts::loadTypeface (garbage, sizeof (garbage)), nullptr);
    // A null pointer with a size of zero must also give nullptr rather than a typeface.
    EXPECT_EQ (Fonts::loadTypeface (nullptr, 0), nullptr);

    for (const auto& name : { juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultMonospacedFontName() })
    {
        // With no typeface, fontOrFallback builds a font by name at the given height and makes it
        // bold.
        const auto fallback = Fonts::fontOrFallback (nullptr, 13.0f, name);
        EXPECT_EQ (fallback.getTypefaceName(), name);
        EXPECT_TRUE (fallback.isBold());
        EXPECT_FLOAT_EQ (fallback.getHeight(), 13.0f);
    }
}
} // namespace
