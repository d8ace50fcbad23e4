#include "support/HttpServer.h"
#include "support/PillFixture.h"

namespace
{
using updatetest::PillFixture;

class UpdatePillTest : public PillFixture
{
};

TEST_F (UpdatePillTest, ShowsTheOfferedReleaseWithItsTooltip)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();

    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (p.getText(), "UPDATE 1.3.0");
    EXPECT_EQ (p.getTooltip(), "Orvane 1.3.0 is available (you have 1.2.0). Click for details.");
}

TEST_F (UpdatePillTest, StaysHiddenWithNothingNewerAndMeasuresAPlaceholder)
{
    publish (updatetest::feed ("1.2.0"));
    auto& p = makePill();

    EXPECT_FALSE (p.isVisible());
    EXPECT_FALSE (p.getRelease().isValid());
    EXPECT_EQ (p.getText(), "UPDATE 0.0.0");
    EXPECT_EQ (p.getPreferredWidth(), 96);
}

TEST_F (UpdatePillTest, PreferredWidthFollowsLongText)
{
    publish (updatetest::feed ("1.3.0"));
    auto style = updatetest::editorStyle();
    style.label = "A NEW RELEASE OF THIS PRODUCT IS READY";
    auto& p = makePill (style);

    const auto textWidth = style.font.withHeight (12.4f).getStringWidthFloat (p.getText());
    ASSERT_GT (textWidth, 76.0f);
    EXPECT_NEAR (p.getPreferredWidth(), textWidth + 20.0f, 3.0f);
}

TEST_F (UpdatePillTest, ReportsOnlyVisibilityFlips)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    int flips = 0;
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
    setenv ("HALVEX_UPDATE_FEED", server.url ("/updates.json").toRawUTF8(), 1);

    auto& p = makePill();
    int flips = 0;
    p.onVisibilityChange = [&] { ++flips; };
    EXPECT_FALSE (p.isVisible());

    ASSERT_TRUE (updatetest::pumpUntil ([&] { return p.isVisible(); }));
    EXPECT_EQ (p.getText(), "UPDATE 1.3.0");
    EXPECT_EQ (flips, 1);
}

struct ReleasePoint
{
    const char* name;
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
        EXPECT_EQ (p.getDetails()->getBounds(), window.getLocalBounds());
        EXPECT_TRUE (p.getDetails()->isVisible());
    }
}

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
    p.onClick = [&] (const hxupdate::Release& r) { clicked = r.version; };

    p.mouseUp (mouseEventAt (p, { 10.0f, 10.0f }));

    EXPECT_EQ (clicked, "1.3.0");
    EXPECT_EQ (p.getDetails(), nullptr);
}

TEST_F (UpdatePillTest, PillWithoutParentOpensNothing)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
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
    EXPECT_EQ (updatetest::paintToImage (p).getPixelAt (3, 10).getARGB(), fill.brighter (0.15f).getARGB());

    p.mouseExit (mouseEventAt (p, { -5.0f, 10.0f }));
    EXPECT_EQ (updatetest::paintToImage (p).getPixelAt (3, 10).getARGB(), fill.getARGB());

    // The white text shows somewhere in the middle.
    const auto image = updatetest::paintToImage (p);
    bool sawText = false;

    for (int x = 20; x < 76 && ! sawText; ++x)
        for (int y = 5; y < 15 && ! sawText; ++y)
            sawText = image.getPixelAt (x, y).getSaturation() < 0.2f;

    EXPECT_TRUE (sawText);
}

TEST_F (UpdatePillTest, PaintsNothingWithoutARelease)
{
    publish (updatetest::feed ("1.2.0"));
    auto& p = makePill();
    const auto image = updatetest::paintToImage (p);

    for (int x = 0; x < p.getWidth(); x += 5)
        EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0);
}
} // namespace
