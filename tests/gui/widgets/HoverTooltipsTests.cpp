#include "gui/widgets/HoverTooltips.h"

#include <gtest/gtest.h>

// The tooltip window is there while the mouse is used over its owner, and only then. Times are
// given to it, so nothing here waits on the clock.
namespace
{
class Tooltips : public ::testing::Test
{
protected:
    Tooltips() { owner.setSize (400, 200); }

    juce::Component owner;
    HoverTooltips tooltips { owner };
};

TEST_F (Tooltips, ComeWithTheMouseAndGoWhenItLeaves)
{
    EXPECT_EQ (tooltips.getWindow(), nullptr) << "no mouse yet, no window polling for it";

    tooltips.mouseActiveAt (1'000.0);
    auto* window = tooltips.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), &owner);
    EXPECT_TRUE (owner.getChildren().contains (window));

    tooltips.lookAt (1'100.0, true);
    EXPECT_NE (tooltips.getWindow(), nullptr);

    tooltips.lookAt (1'200.0, false);
    EXPECT_EQ (tooltips.getWindow(), nullptr);
    EXPECT_TRUE (owner.getChildren().isEmpty());
}

TEST_F (Tooltips, GoOnceTheMouseRestsWithNoTipShowing)
{
    tooltips.mouseActiveAt (1'000.0);
    tooltips.mouseActiveAt (2'000.0); // moved on
    tooltips.lookAt (3'900.0, true);
    EXPECT_NE (tooltips.getWindow(), nullptr) << "still within the rest allowed";

    tooltips.lookAt (4'000.0, true);
    EXPECT_EQ (tooltips.getWindow(), nullptr);

    tooltips.mouseActiveAt (9'000.0);
    EXPECT_NE (tooltips.getWindow(), nullptr) << "back at the next move";
}

TEST_F (Tooltips, ATipShowingStaysWhileTheMouseRestsOnItsControl)
{
    tooltips.mouseActiveAt (1'000.0);
    auto* window = tooltips.getWindow();
    ASSERT_NE (window, nullptr);
    window->displayTip (owner.localPointToGlobal (juce::Point<int> (100, 100)), "Drive");
    ASSERT_TRUE (window->isVisible());

    tooltips.lookAt (60'000.0, true);
    EXPECT_EQ (tooltips.getWindow(), window);

    tooltips.lookAt (60'100.0, false);
    EXPECT_EQ (tooltips.getWindow(), nullptr);
}
} // namespace
