/*
 * Checks RackPanel and paintCached. It covers cleanTitle joining letter-spaced titles, the cache
 * that is rendered again only when the size or the device scale changes, and the direct path taken
 * for vector devices. It also covers the ear, body and title layout for each finish, construction,
 * the nearestFinish lookup up the parent chain, and pixels of the drawn plate. CachedTarget drives
 * paintCached through a scaling transform and counts renders, so each step can tell whether the
 * cache was reused.
 */
#include "PixelProbe.h"

#include "gui/theme/CachedPainting.h"
#include "gui/theme/RackPanel.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
//==============================================================================
struct TitleCase
{
    const wchar_t* input;
    const wchar_t* expected;
    friend std::ostream& operator<< (std::ostream& os, const TitleCase& c)
    {
        return os << juce::String (c.input).toStdString();
    }
};

class CleanTitle : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P (CleanTitle, CollapsesOnlyLetterSpacedTitles)
{
    EXPECT_EQ (cleanTitle (GetParam().input), juce::String (GetParam().expected));
}

// Per these cases, a title is collapsed only when it begins with four or more single-character
// words, and then every space goes. For example, "M K I I ORVANE" gives "MKIIORVANE". Three
// singles, as in "A B C", are left unchanged.
INSTANTIATE_TEST_SUITE_P (RackPanel, CleanTitle,
                          ::testing::Values (TitleCase { L"O R V A", L"ORVA" }, TitleCase { L"O R V A N E", L"ORVANE" },
                                             TitleCase { L"O  R  V  A", L"ORVA" }, TitleCase { L"A B C", L"A B C" },
                                             TitleCase { L"M K I I ORVANE", L"MKIIORVANE" },
                                             TitleCase { L"A B C DE FG", L"A B C DE FG" },
                                             TitleCase { L"TUBE COMPONENT MASTER ENGINE \u00b7 MODEL OR-1",
                                                         L"TUBE COMPONENT MASTER ENGINE \u00b7 MODEL OR-1" },
                                             TitleCase { L"Orvane", L"Orvane" }, TitleCase { L"", L"" }));

//==============================================================================
// Paints `area` through the cache into a target whose graphics magnify by `density`, as a scaled
// editor or a high-density screen does, and counts how often the picture is rendered.
struct CachedTarget
{
    // cache and cacheScale are handed to paintCached by reference and kept between calls, so reuse
    // across steps can be observed.
    juce::Image cache;
    float cacheScale = 0.0f;
    int renders = 0;

    juce::Image paint (juce::Rectangle<float> area, float density)
    {
        // The target is area × density rounded up, and at least 1 pixel each way, so an empty area
        // still has an image to draw into.
        juce::Image target (juce::Image::ARGB, juce::jmax (1, (int) std::ceil (area.getWidth() * density)),
                            juce::jmax (1, (int) std::ceil (area.getHeight() * density)), true);
        juce::Graphics g (target);
        // The scaling transform is what paintCached sees as the device density.
        g.addTransform (juce::AffineTransform::scale (density));
        paintCached (g, area, true, cache, cacheScale,
                     [this, area] (juce::Graphics& ig)
                     {
                         ++renders;
                         ig.fillAll (juce::Colours::red);
                         ig.setColour (juce::Colours::blue);
                         // The left half is red and the right half blue, so the corner pixels show
                         // whether the picture covered the area exactly.
                         ig.fillRect (area.withTrimmedLeft (area.getWidth() / 2.0f));
                     });
        return target;
    }
};

bool isNear (juce::Colour actual, juce::Colour expected)
{
    // Red and blue are compared with a tolerance of 24, and alpha must be above 230, to allow for
    // filtering when the cache is drawn back.
    return std::abs (actual.getRed() - expected.getRed()) < 24 &&
           std::abs (actual.getBlue() - expected.getBlue()) < 24 && actual.getAlpha() > 230;
}

struct CacheStep
{
    float width, height, density;
    bool renders;
};

TEST (PaintCached, RendersOnceForEachSizeOrDensityAndReusesOtherwise)
{
    // Density 1.5005 reuses the cache made at 1.5, but 1.502 renders again. Its cache is still 180
    // × 75 (120 × 1.502 = 180.24 rounds to 180), so the scale difference alone triggers it.
    const CacheStep steps[] = {
        { 100, 50, 1.0f, true },  { 100, 50, 1.0f, false },    { 120, 50, 1.0f, true },   { 120, 50, 1.5f, true },
        { 120, 50, 1.5f, false }, { 120, 50, 1.5005f, false }, { 120, 50, 1.502f, true }, { 120, 50, 1.0f, true },
        { 120, 51, 1.0f, true },  { 120, 51, 1.0f, false },
    };

    CachedTarget target;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        const auto before = target.renders;
        const auto image = target.paint ({ step.width, step.height }, step.density);

        EXPECT_EQ (target.renders - before, step.renders ? 1 : 0) << "step " << i;
        // The cache is the area times the density, rounded to whole pixels.
        EXPECT_EQ (target.cache.getWidth(), juce::roundToInt (step.width * step.density)) << "step " << i;
        EXPECT_EQ (target.cache.getHeight(), juce::roundToInt (step.height * step.density)) << "step " << i;

        // Rendered at full resolution and drawn back to cover the area exactly.
        const auto last = target.cache.getWidth() - 1;
        EXPECT_EQ (target.cache.getPixelAt (last, 0), juce::Colours::blue) << "step " << i;
        EXPECT_TRUE (isNear (image.getPixelAt (0, 0), juce::Colours::red)) << "step " << i;
        // At 120 × 50 and density 1.5, last is 179 and the target is 180 × 75, so (179, 74) is the
        // target's bottom-right pixel.
        EXPECT_TRUE (isNear (image.getPixelAt (last, target.cache.getHeight() - 1), juce::Colours::blue))
            << "step " << i;
    }

    target.cache = {};
    target.paint ({ 120, 51 }, 1.0f);
    // Six steps rendered, and one more after clearing the cache makes 7.
    EXPECT_EQ (target.renders, 7) << "a cleared cache renders again";
}

TEST (PaintCached, EmptyAreaGetsAOnePixelCache)
{
    CachedTarget target;
    target.paint ({ 0.0f, 0.0f }, 1.0f);
    // An empty area still renders once, into a 1 × 1 cache.
    EXPECT_EQ (target.renders, 1);
    EXPECT_EQ (target.cache.getWidth(), 1);
    EXPECT_EQ (target.cache.getHeight(), 1);
}

// A printer or a recording of the drawing gets the painter's own strokes, within the area.
TEST (PaintCached, AVectorDeviceGetsThePictureItself)
{
    // Overriding isVectorDevice makes a software renderer report itself as a vector device, so
    // paintCached takes that path while still leaving pixels to check.
    struct VectorContext : juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        bool isVectorDevice() const override { return true; }
    };

    juce::Image target (juce::Image::ARGB, 40, 20, true);
    VectorContext context (target);
    juce::Graphics g (context);
    juce::Image cache;
    float cacheScale = 0.0f;
    const juce::Graphics* paintedInto = nullptr;
    paintCached (g, juce::Rectangle<int> (30, 10), false, cache, cacheScale,
                 [&paintedInto] (juce::Graphics& ig)
                 {
                     paintedInto = &ig;
                     ig.fillAll (juce::Colours::red);
                 });

    // The painter gets the caller's Graphics itself, and no cache image is made.
    EXPECT_EQ (paintedInto, &g);
    EXPECT_TRUE (cache.isNull());
    EXPECT_EQ (target.getPixelAt (29, 9), juce::Colours::red);
    // The painter's drawing is clipped to the 30 × 10 area.
    EXPECT_EQ (target.getPixelAt (30, 9).getAlpha(), 0) << "nothing beyond the area";
}

//==============================================================================
struct LayoutCase
{
    bool wood;
    float earWidth, titleX;
};

TEST (RackPanel, SidesAndTitleStartFollowTheFinish)
{
    // With wood the ears are 22 wide, and without them 30. The title starts 14 beyond the ear in
    // both cases, and the body is the width minus both ears.
    for (const auto& c : { LayoutCase { true, 22.0f, 36.0f }, LayoutCase { false, 30.0f, 44.0f } })
    {
        Hx::Finish finish;
        finish.wood = c.wood;
        const auto layout = RackPanel::layoutFor (1040.0f, 490.0f, finish);
        EXPECT_FLOAT_EQ (layout.earWidth, c.earWidth);
        EXPECT_FLOAT_EQ (layout.titleX, c.titleX);
        EXPECT_EQ (layout.body, juce::Rectangle<float> (c.earWidth, 0.0f, 1040.0f - 2.0f * c.earWidth, 490.0f));
        EXPECT_FLOAT_EQ (layout.titleHeight, 40.0f);
    }

    const auto narrow = RackPanel::layoutFor (150.0f, 30.0f, {});
    // A default finish has 30-wide ears, so a 150-wide panel leaves a body of 90, below the 92 the
    // title box needs. The title height drops to 20 at this panel height.
    EXPECT_FLOAT_EQ (narrow.titleSpace, 0.0f) << "body narrower than 92: the title box has no width";
    EXPECT_FLOAT_EQ (narrow.titleHeight, 20.0f);
    // A 40-wide panel cannot fit both ears, so the body width is held at 0 rather than going
    // negative.
    EXPECT_FLOAT_EQ (RackPanel::layoutFor (40.0f, 5.0f, {}).body.getWidth(), 0.0f);
}

TEST (RackPanel, ConstructionCleansTitlesAndDerivesTheEarLabel)
{
    const RackPanel panel ("O r v a n e", "TUBE MASTER", {});
    EXPECT_EQ (panel.title, "Orvane");
    EXPECT_EQ (panel.subtitle, "TUBE MASTER");
    // The ear label is the cleaned title in upper case, three spaces, then "v" and the version
    // string.
    EXPECT_EQ (panel.earTitle, "ORVANE   v" ORVANE_VERSION_STRING);
    EXPECT_TRUE (panel.isOpaque());

    bool self = true, children = false;
    // The panel lets clicks through to what lies behind it, while its children still receive them.
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST (RackPanel, RepaintsFromItsCacheUntilResizedOrMagnified)
{
    RackPanel panel ("Orvane", "MODEL OR-1", {});
    panel.sections.add ({ { 60, 70, 200, 80 }, "Tube", true });
    panel.setSize (400, 180);

    // The snapshot scale reaches the panel's painting as the graphics' scale, which is what the
    // cache keys on.
    const auto paintAt = [&panel] (float scale)
    { return panel.createComponentSnapshot (panel.getLocalBounds(), true, scale); };

    paintAt (1.0f);
    // The pixel data address tells whether the cache image was replaced or reused.
    const auto* first = panel.cache.getPixelData();
    ASSERT_NE (first, nullptr);
    paintAt (1.0f);
    EXPECT_EQ (panel.cache.getPixelData(), first);

    paintAt (1.5f);
    EXPECT_NE (panel.cache.getPixelData(), first);
    // 400 pixels at scale 1.5 give a 600-pixel cache.
    EXPECT_EQ (panel.cache.getWidth(), 600);
    EXPECT_FLOAT_EQ (panel.cacheScale, 1.5f);

    panel.setSize (420, 180);
    const auto picture = paintAt (1.0f);
    EXPECT_EQ (panel.cache.getWidth(), 420);
    // The snapshot's bottom-right pixel matches the cache's, so the cache is drawn back at 1:1.
    EXPECT_EQ (picture.getPixelAt (419, 179), panel.cache.getPixelAt (419, 179));
}

TEST (RackPanel, WidgetsReadTheFinishOfTheirNearestPanel)
{
    Hx::Finish wooden;
    wooden.wood = true;
    wooden.legend = juce::Colours::red;
    RackPanel panel ("Orvane", {}, wooden);
    juce::Component group, widget, orphan;
    panel.addChildComponent (group);
    group.addChildComponent (widget);

    // nearestFinish walks up from widget through group to the panel. A component with no panel
    // above it gets a default Finish.
    EXPECT_EQ (RackPanel::nearestFinish (widget).legend, juce::Colours::red);
    EXPECT_TRUE (RackPanel::nearestFinish (widget).wood);
    EXPECT_EQ (RackPanel::nearestFinish (orphan).legend, Hx::Finish().legend);
    EXPECT_FALSE (RackPanel::nearestFinish (orphan).wood);
}

// Rows of the plate below the title strip are flat without streaks and streaked with them.
TEST (RackPanel, BrushedStreaksOnlyWhenTheFinishAsksForThem)
{
    for (const auto brushed : { false, true })
    {
        Hx::Finish finish;
        finish.brushed = brushed;
        // Grain is set to 0 so only the streaks can make pixels in a row differ.
        finish.grain = 0.0f;
        RackPanel panel ({}, {}, finish);
        panel.setSize (400, 160);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

        int streakedRows = 0;
        // Rows 70 to 149 and columns 60 to 339 lie below the title strip and clear of the ears. A
        // row counts as streaked when it holds more than one colour.
        for (int y = 70; y < 150; ++y)
        {
            std::set<juce::uint32> colours;
            for (int x = 60; x < 340; ++x)
                colours.insert (image.getPixelAt (x, y).getARGB());
            streakedRows += colours.size() > 1 ? 1 : 0;
        }

        if (brushed)
            EXPECT_GT (streakedRows, 40);
        else
            EXPECT_EQ (streakedRows, 0);
    }
}

TEST (RackPanel, NarrowPanelStillDrawsItsEarsAndSections)
{
    Hx::Finish finish;
    finish.brushed = false;
    finish.grain = 0.0f;
    RackPanel panel ("Orvane", "MODEL", finish);
    panel.sections.add ({ { 40, 60, 60, 60 }, {}, false });
    panel.setSize (150, 140);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

    const juce::Colour base (0xff0a0a0b);
    // With the default 30-wide ears, x = 15 and x = 135 fall inside the left and right ears.
    EXPECT_NE (image.getPixelAt (15, 70), base) << "left ear";
    EXPECT_NE (image.getPixelAt (135, 70), base) << "right ear";
    // (40, 90) lies on the section's left edge, while (110, 90) is bare plate beyond its right
    // edge at 100.
    EXPECT_NE (image.getPixelAt (40, 90), image.getPixelAt (110, 90)) << "section outline on the plate";
}
} // namespace
