/*
 * Exercises the update pill against feeds published through PillFixture: each test publishes a
 * feed, builds the pill with makePill, then checks its visibility, text, tooltip, width, painting
 * or click handling. A feed published after the pill exists takes effect only once
 * reloadAndRefresh runs. Painting is judged from images made by paintToImage, with inkBounds
 * finding where the text landed. One test instead serves the feed over a local HttpServer and
 * waits for the pill's own fetch.
 */
#include "support/HttpServer.h"
#include "support/PillFixture.h"

namespace
{
using updatetest::PillFixture;

// Where a pill painted into an image shows its text: the pixels much paler than the fill (the
// text is white), so neither the fill nor its soft edges count.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour fill = updatetest::editorStyle().pillFill)
{
    // The first pale pixel seeds the box and later ones widen it; an image with no pale pixel
    // gives back an empty rectangle, which callers test with isEmpty.
    juce::Rectangle<int> ink;

    // Alpha above zero skips the transparent background. The saturation cut means a fill of
    // saturation 0.8 only lets pixels below 0.6 count, so blended edges close to the fill's colour
    // stay out.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = image.getPixelAt (x, y);
                p.getAlpha() > 0 && p.getSaturation() < 0.75f * fill.getSaturation())
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

// Empty subclass so the plain tests have a fixture name of their own.
class UpdatePillTest : public PillFixture
{
};

TEST_F (UpdatePillTest, ShowsTheOfferedReleaseWithItsTooltip)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();

    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (p.getText(), "UPDATE 1.3.0");
    // The tooltip names both the offered 1.3.0 and the installed 1.2.0, which test 38 shows is not
    // offered to itself.
    EXPECT_EQ (p.getTooltip(), "Orvane 1.3.0 is available (you have 1.2.0). Click for details.");
}

TEST_F (UpdatePillTest, StaysHiddenWithNothingNewerAndMeasuresAPlaceholder)
{
    publish (updatetest::feed ("1.2.0"));
    auto& p = makePill();

    EXPECT_FALSE (p.isVisible());
    EXPECT_FALSE (p.getRelease().isValid());
    EXPECT_EQ (p.getText(), "UPDATE 0.0.0");
    // The hidden pill still measures placeholder text, and gets the same 96 that the ShortVersion
    // case expects for a five-character release.
    EXPECT_EQ (p.getPreferredWidth(), 96);
}

struct WidthCase
{
    const char* name;
    const char* version;
    int minWidth, maxWidth;
    // Printing only the name keeps test output readable.
    friend std::ostream& operator<< (std::ostream& os, const WidthCase& c) { return os << c.name; }
};

class PillWidth
    : public PillFixture
    , public ::testing::WithParamInterface<WidthCase>
{
};

// The width the pill asks for holds its text at full size with room on both sides, from 96 pixels
// up to a limit; beyond it the text is fitted into the pill.
TEST_P (PillWidth, HoldsItsTextUpToALimit)
{
    publish (updatetest::feed (GetParam().version));
    auto& p = makePill();
    ASSERT_TRUE (p.isVisible());

    const auto width = p.getPreferredWidth();
    EXPECT_GE (width, GetParam().minWidth);
    EXPECT_LE (width, GetParam().maxWidth);

    // The text as drawn in a pill of that width, and as drawn with all the room it could want.
    p.setSize (width, 20);
    const auto ink = inkBounds (updatetest::paintToImage (p));
    p.setSize (2000, 20);
    const auto roomy = inkBounds (updatetest::paintToImage (p));

    // At least 4 pixels of clear fill on each side of the text.
    EXPECT_GE (ink.getX(), 4);
    EXPECT_LE (ink.getRight(), width - 4);

    // At maxWidth the text may be shrunk to fit, so only narrower pills must match the
    // unconstrained drawing, within one pixel.
    if (width < hxupdate::UpdatePill::maxWidth)
    {
        EXPECT_NEAR (ink.getWidth(), roomy.getWidth(), 1) << "drawn at full width";
    }
}

// The digit-run case must hit exactly maxWidth, and the preview case must land strictly between
// the floor and the cap.
INSTANTIATE_TEST_SUITE_P (
    Pill, PillWidth,
    ::testing::Values (WidthCase { "ShortVersion", "1.3.0", 96, 96 },
                       WidthCase { "LongVersion", "1.3.0-preview.7", 97, 199 },
                       WidthCase { "EndlessVersion", "1.3.0-preview.2025030120250301202503012025030120250301",
                                   hxupdate::UpdatePill::maxWidth, hxupdate::UpdatePill::maxWidth }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (UpdatePillTest, ReportsOnlyVisibilityFlips)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    int flips = 0;
    // Counts callbacks. Going 1.3.0 to 1.4.0 keeps it visible, so 0. Then 1.1.0 is older and hides
    // it, so 1. Then 1.5.0 shows it again, so 2.
    p.onVisibilityChange = [&] { ++flips; };

    publish (updatetest::feed ("1.4.0"));
    reloadAndRefresh();
    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (p.getText(), "UPDATE 1.4.0");
    EXPECT_EQ (flips, 0);

    publish (updatetest::feed ("1.1.0"));
    reloadAndRefresh();
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (flips, 1);

    publish (updatetest::feed ("1.5.0"));
    reloadAndRefresh();
    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (flips, 2);
}

TEST_F (UpdatePillTest, AppearsWhenAFetchPublishesANewerRelease)
{
    updatetest::HttpServer server;
    server.setReply ("/updates.json", updatetest::HttpServer::ok (updatetest::feedText ("1.3.0").toStdString()));
    // Set before makePill so the pill's fetch goes to the local server. Nothing is published here,
    // so the pill starts hidden.
    setenv ("HALVEX_UPDATE_FEED", server.url ("/updates.json").toRawUTF8(), 1);

    auto& p = makePill();
    int flips = 0;
    p.onVisibilityChange = [&] { ++flips; };
    EXPECT_FALSE (p.isVisible());

    // Events are pumped until the fetch shows the pill, which must count as exactly one flip.
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return p.isVisible(); }));
    EXPECT_EQ (p.getText(), "UPDATE 1.3.0");
    EXPECT_EQ (flips, 1);
}

struct ReleasePoint
{
    const char* name;
    // x and y are in the pill's own coordinates; opens is whether a release there should show
    // details.
    float x, y;
    bool opens;
    friend std::ostream& operator<< (std::ostream& os, const ReleasePoint& c) { return os << c.name; }
};

class PillClick
    : public PillFixture
    , public ::testing::WithParamInterface<ReleasePoint>
{
};

TEST_P (PillClick, OpensDetailsOverTheWindowOnlyWhenReleasedOnThePill)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();

    p.mouseUp (mouseEventAt (p, { GetParam().x, GetParam().y }));

    ASSERT_EQ (p.getDetails() != nullptr, GetParam().opens);

    if (GetParam().opens)
    {
        EXPECT_EQ (p.getDetails()->getParentComponent(), &window);
        // The details panel is a child of the window and covers all of it, not just the pill.
        EXPECT_EQ (p.getDetails()->getBounds(), window.getLocalBounds());
        EXPECT_TRUE (p.getDetails()->isVisible());
    }
}

// With the pill 96 by 20, the left and top edges count as on the pill but x 96 and y 20 do not.
INSTANTIATE_TEST_SUITE_P (Pill, PillClick,
                          ::testing::Values (ReleasePoint { "Inside", 50.0f, 10.0f, true },
                                             ReleasePoint { "TopLeftCorner", 0.0f, 0.0f, true },
                                             ReleasePoint { "JustPastRightEdge", 96.0f, 10.0f, false },
                                             ReleasePoint { "Below", 50.0f, 20.0f, false },
                                             ReleasePoint { "LeftOfIt", -1.0f, 10.0f, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (UpdatePillTest, ClickHandlerReplacesTheDetailsPanel)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    juce::String clicked;
    // Once onClick is set, a click hands over the release and no details panel is made.
    p.onClick = [&] (const hxupdate::Release& r) { clicked = r.version; };

    p.mouseUp (mouseEventAt (p, { 10.0f, 10.0f }));

    EXPECT_EQ (clicked, "1.3.0");
    EXPECT_EQ (p.getDetails(), nullptr);
}

TEST_F (UpdatePillTest, PillWithoutParentOpensNothing)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    // With no parent there is nowhere to attach the panel, so showDetails leaves getDetails null.
    window.removeChildComponent (&p);

    p.showDetails();
    EXPECT_EQ (p.getDetails(), nullptr);
}

TEST_F (UpdatePillTest, PaintsItsFillAndBrightensOnHover)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    const auto fill = updatetest::editorStyle().pillFill;

    // Left of the centred text, halfway down: plain fill.
    const auto atRest = updatetest::paintToImage (p).getPixelAt (3, 10);
    EXPECT_EQ (atRest.getARGB(), fill.getARGB());

    p.mouseEnter (mouseEventAt (p, { 3.0f, 10.0f }));
    // Hover repaints the fill brightened by 0.15; the mouseExit below restores the plain fill.
    EXPECT_EQ (updatetest::paintToImage (p).getPixelAt (3, 10).getARGB(), fill.brighter (0.15f).getARGB());

    p.mouseExit (mouseEventAt (p, { -5.0f, 10.0f }));
    EXPECT_EQ (updatetest::paintToImage (p).getPixelAt (3, 10).getARGB(), fill.getARGB());

    // The white text shows somewhere in the middle.
    const auto image = updatetest::paintToImage (p);
    bool sawText = false;

    // Scans x 20 to 75 and y 5 to 14 for any near-white pixel, stopping at the first.
    for (int x = 20; x < 76 && ! sawText; ++x)
        for (int y = 5; y < 15 && ! sawText; ++y)
            sawText = image.getPixelAt (x, y).getSaturation() < 0.2f;

    EXPECT_TRUE (sawText);
}

class PillHostileVersion
    : public PillFixture
    , public ::testing::WithParamInterface<const char*>
{
};

// A version from the feed with line breaks, controls or one endless word is still one line of
// text inside the pill, at the height plain text has.
TEST_P (PillHostileVersion, StaysOneLine)
{
    publish (updatetest::feed ("1.3.0"));
    // The plain release's text box is the reference the hostile versions must stay within.
    const auto plain = inkBounds (updatetest::paintToImage (makePill()));
    ASSERT_FALSE (plain.isEmpty());

    // Raw text goes through JSON parsing, so escapes in the cases become real line breaks, tabs,
    // vertical tabs and Unicode separators.
    publish (juce::JSON::parse (updatetest::feedText (GetParam())));
    reloadAndRefresh();
    ASSERT_TRUE (pill->isVisible());

    const auto ink = inkBounds (updatetest::paintToImage (*pill));
    // One pixel of slack above and below the plain text's height.
    EXPECT_GE (ink.getY(), plain.getY() - 1);
    EXPECT_LE (ink.getBottom(), plain.getBottom() + 1);
    // Text and tooltip must both lose the break characters, not just draw them on one line.
    EXPECT_FALSE (pill->getText().containsAnyOf ("\r\n\t")) << "measured as one line too";
    EXPECT_FALSE (pill->getTooltip().containsAnyOf ("\r\n\t"));
}

// The last case is a single long unbreakable word rather than control characters.
INSTANTIATE_TEST_SUITE_P (Pill, PillHostileVersion,
                          ::testing::Values ("1.3.0\\nFREE\\nFREE\\nFREE", "1.3.0\\r\\n\\r\\nINSTALL\\u000bNOW",
                                             "1.3.0\\u2028FREE\\u2029FREE\\u0085FREE",
                                             "1.3.0-WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));

TEST_F (UpdatePillTest, PaintsNothingWithoutARelease)
{
    publish (updatetest::feed ("1.2.0"));
    auto& p = makePill();
    const auto image = updatetest::paintToImage (p);

    // Every fifth pixel along the middle row must be fully transparent.
    for (int x = 0; x < p.getWidth(); x += 5)
        EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0);
}
} // namespace
