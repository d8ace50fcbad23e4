/*
 * Checks the Paint helpers and Art. Paint::utf8 re-decodes text whose UTF-8 bytes were read one
 * per character, and it does so only for well-formed sequences. softShadow stacks layers whose
 * alphas add up to the opacity. grainTile is one cached 128-square image of speckles. woodCheek
 * rounds its left corners only for the left cheek. Art::wood returns one cached opaque texture.
 * The pixel checks sample or un-composite images painted through PixelProbe.
 */
#include "PixelProbe.h"

#include "gui/theme/Art.h"
#include "gui/theme/Paint.h"
#include "gui/theme/PaintHardware.h"

#include <gtest/gtest.h>

namespace
{
//==============================================================================
struct Utf8Case
{
    const char* what;
    const wchar_t* input;
    const wchar_t* expected;
    friend std::ostream& operator<< (std::ostream& os, const Utf8Case& c) { return os << c.what; }
};

class Utf8Repair : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P (Utf8Repair, RepairsOnlyWellFormedMisDecodedText)
{
    const auto& c = GetParam();
    // Each input character below U+0100 stands for one byte. The expected string is the decoded
    // text when the bytes form well-formed UTF-8, and the input unchanged otherwise.
    EXPECT_EQ (Paint::utf8 (juce::String (c.input)), juce::String (c.expected));
}

// Overlong forms, surrogates, values above U+10FFFF and lead bytes above F4 are rejected, as UTF-8
// requires. One character above U+00FF cannot be a byte, so the whole string is left alone, even
// its well-formed part.
INSTANTIATE_TEST_SUITE_P (
    Paint, Utf8Repair,
    ::testing::Values (Utf8Case { "middle dot decoded per byte", L"\u00c2\u00b7", L"\u00b7" },
                       Utf8Case { "multiplication sign decoded per byte", L"4\u00c3\u0097", L"4\u00d7" },
                       Utf8Case { "caption with a mis-decoded dot", L"12AX7  \u00c2\u00b7  4X", L"12AX7  \u00b7  4X" },
                       Utf8Case { "four-byte sequence", L"\u00f0\u009f\u008e\u009b", L"\U0001f39b" },
                       Utf8Case { "lone middle dot is no UTF-8", L"\u00b7", L"\u00b7" },
                       Utf8Case { "sequence cut short", L"caf\u00e9", L"caf\u00e9" },
                       Utf8Case { "stray continuation byte", L"a\u0080b", L"a\u0080b" },
                       Utf8Case { "overlong two-byte form", L"\u00c0\u00b7", L"\u00c0\u00b7" },
                       Utf8Case { "overlong three-byte form", L"\u00e0\u0080\u00b7", L"\u00e0\u0080\u00b7" },
                       Utf8Case { "UTF-16 surrogate", L"\u00ed\u00a0\u0080", L"\u00ed\u00a0\u0080" },
                       Utf8Case { "above U+10FFFF", L"\u00f4\u0090\u0080\u0080", L"\u00f4\u0090\u0080\u0080" },
                       Utf8Case { "lead byte above F4", L"\u00f5\u0080\u0080\u0080", L"\u00f5\u0080\u0080\u0080" },
                       Utf8Case { "a character above U+00FF", L"\u00c2\u00b7\u03a9", L"\u00c2\u00b7\u03a9" },
                       Utf8Case { "plain ASCII", L"RE-LISTEN", L"RE-LISTEN" }, Utf8Case { "empty", L"", L"" }));

//==============================================================================
// With a spread of 6 each of the six layers sticks out one pixel beyond the next, so the pixels
// from the outside in show the layers adding up one at a time; un-compositing them recovers each
// layer's own alpha (to within the 8-bit rounding of each composite step).
class SoftShadowLayers : public ::testing::TestWithParam<float>
{
};

TEST_P (SoftShadowLayers, SixLayersFaintestOutsideAddUpToTheOpacity)
{
    const auto opacity = GetParam();
    const auto image =
        PixelProbe::paint (60, 60,
                           [opacity] (juce::Graphics& g) {
                               // The shadow is drawn with a spread of 6 and no vertical offset,
                               // around a 20-pixel square whose left edge is at x = 20.
                               Paint::softShadow (g, { 20.0f, 20.0f, 20.0f, 20.0f }, 0.0f, opacity, 6.0f, 0.0f);
                           });

    // Column 13 lies seven pixels left of the square, one beyond the spread.
    EXPECT_EQ (PixelProbe::alphaAt (image, 13, 30), 0) << "nothing beyond the spread";

    float below = 0.0f, sum = 0.0f;
    for (int k = 1; k <= 6; ++k)
    {
        // Column 13 + k is covered by the k outermost layers, so column 14 shows the faintest
        // layer alone.
        const auto composite = (float) PixelProbe::alphaAt (image, 13 + k, 30) / 255.0f;
        // Compositing gives composite = below + layer × (1 − below), so the layer's own alpha is
        // recovered by solving for it.
        const auto layer = (composite - below) / (1.0f - below);
        // The layer alphas opacity × k / 21 add up to the opacity because 1 + … + 6 = 21. At 0.5,
        // the outermost layer is about 0.024 and the innermost about 0.143.
        EXPECT_NEAR (layer, opacity * (float) k / 21.0f, 2.0f / 255.0f) << "layer " << k;
        sum += layer;
        below = composite;
    }
    // A tolerance of 6 / 255 allows one 8-bit rounding step per layer.
    EXPECT_NEAR (sum, opacity, 6.0f / 255.0f);
}

INSTANTIATE_TEST_SUITE_P (Paint, SoftShadowLayers, ::testing::Values (0.3f, 0.5f, 1.0f));

TEST (SoftShadow, ZeroOpacityDrawsNothingAndOffsetMovesItDown)
{
    // Zero opacity draws nothing even with a spread and offset given.
    EXPECT_FALSE (PixelProbe::anyPixelDrawn (
        PixelProbe::paint (40, 40,
                           [] (juce::Graphics& g) {
                               Paint::softShadow (g, { 10.0f, 10.0f, 20.0f, 20.0f }, 4.0f, 0.0f, 5.0f, 2.0f);
                           })));

    const auto moved =
        PixelProbe::paint (40, 40,
                           [] (juce::Graphics& g) {
                               // With no spread and an offset of 4, the shadow covers rows 14 to
                               // 34. Row 12 is therefore clear and row 32 is shaded.
                               Paint::softShadow (g, { 10.0f, 10.0f, 20.0f, 20.0f }, 0.0f, 0.5f, 0.0f, 4.0f);
                           });
    EXPECT_EQ (PixelProbe::alphaAt (moved, 20, 12), 0);
    EXPECT_GT (PixelProbe::alphaAt (moved, 20, 32), 0);
}

//==============================================================================
TEST (GrainTile, IsOneSharedTileOfBlackAndWhiteSpecksInEqualMeasure)
{
    const auto& tile = Paint::grainTile();
    ASSERT_EQ (tile.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (tile.getWidth(), 128);
    ASSERT_EQ (tile.getHeight(), 128);
    // The same address on a second call shows the tile is built once and returned by reference.
    EXPECT_EQ (&Paint::grainTile(), &tile) << "built once";

    // Premultiplied white (every channel equal to alpha, to within rounding) or black (colour
    // channels zero), with alphas spread evenly over the full range.
    const juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::readOnly);
    int white = 0, neither = 0;
    double alphaSum = 0.0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const bool grey = p->getRed() == p->getGreen() && p->getGreen() == p->getBlue();
            // Premultiplied white has each colour channel equal to its alpha, within one step of
            // rounding.
            const bool isWhite = grey && std::abs ((int) p->getRed() - (int) p->getAlpha()) <= 1; // premultiplied
            const bool isBlack = p->getRed() == 0 && p->getGreen() == 0 && p->getBlue() == 0;
            white += isWhite && p->getAlpha() > 0 ? 1 : 0;
            neither += isWhite || isBlack ? 0 : 1;
            alphaSum += p->getAlpha();
        }
    EXPECT_EQ (neither, 0);
    // About half the speckles are white, and the mean alpha sits at 127.5, the middle of 0 to 255,
    // as alphas spread evenly over the range give.
    EXPECT_NEAR (white / (128.0 * 128.0), 0.5, 0.02);
    EXPECT_NEAR (alphaSum / (128.0 * 128.0), 127.5, 4.0);
}

// As the panels use it, tiled at 6 % over a plate: the plate keeps its tone on average and gains a
// fine texture of a few levels either way.
TEST (GrainTile, TexturesAPlateWithoutShiftingItsTone)
{
    juce::Image plate (juce::Image::RGB, 256, 256, false);
    {
        juce::Graphics g (plate);
        g.fillAll (juce::Colour::greyLevel (0.5f));
        g.setTiledImageFill (Paint::grainTile(), 0, 0, 0.06f);
        g.fillAll();
    }
    const double grey = juce::Colour::greyLevel (0.5f).getRed();
    double sum = 0.0, squares = 0.0;
    int largest = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const int level = plate.getPixelAt (x, y).getRed();
            sum += level;
            squares += (level - grey) * (level - grey);
            largest = juce::jmax (largest, std::abs (level - (int) grey));
        }
    const double count = 256.0 * 256.0;
    // White and black speckles balance, so the plate's mean level stays within half a step of the
    // plain grey.
    EXPECT_NEAR (sum / count, grey, 0.5);
    EXPECT_GT (std::sqrt (squares / count), 1.5) << "a visible texture";
    // From mid-grey to black or white is about 128 levels, and 6 % of that is under 8. The bound
    // of 9 leaves room for rounding.
    EXPECT_LE (largest, 9) << "6 % of the way to black or white at most";
}

//==============================================================================
struct CheekCase
{
    bool left;
    bool topLeftRounded;
    friend std::ostream& operator<< (std::ostream& os, const CheekCase& c) { return os << (c.left ? "left" : "right"); }
};

class WoodCheekCorners : public ::testing::TestWithParam<CheekCase>
{
};

TEST_P (WoodCheekCorners, OnlyTheLeftCheekRoundsItsOuterCorners)
{
    const auto c = GetParam();
    const auto image = PixelProbe::paint (22, 80,
                                          [&c] (juce::Graphics& g) {
                                              Paint::woodCheek (g, { 0.0f, 0.0f, 22.0f, 80.0f }, c.left);
                                          });

    // Only the left cheek leaves its left-edge corners faint. Both cheeks keep the right-edge
    // corners opaque.
    EXPECT_EQ (PixelProbe::alphaAt (image, 0, 0) < 64, c.topLeftRounded);
    EXPECT_EQ (PixelProbe::alphaAt (image, 0, 79) < 64, c.topLeftRounded);
    EXPECT_GT (PixelProbe::alphaAt (image, 21, 0), 200);
    EXPECT_GT (PixelProbe::alphaAt (image, 21, 79), 200);

    const auto middle = image.getPixelAt (11, 40);
    EXPECT_EQ (middle.getAlpha(), 255);
    // Red above blue tells the wood tone apart from a neutral grey.
    EXPECT_GT (middle.getRed(), middle.getBlue()) << "wood, not grey metal";
}

INSTANTIATE_TEST_SUITE_P (Paint, WoodCheekCorners,
                          ::testing::Values (CheekCase { true, true }, CheekCase { false, false }));

TEST (WoodTexture, IsAnOpaqueSquareRgbImage)
{
    const auto& wood = Art::wood();
    ASSERT_TRUE (wood.isValid());
    EXPECT_EQ (wood.getWidth(), 480);
    EXPECT_EQ (wood.getHeight(), 480);
    EXPECT_FALSE (wood.hasAlphaChannel());
    // The same address shows Art::wood returns one shared image.
    EXPECT_EQ (&Art::wood(), &wood);
}
} // namespace
