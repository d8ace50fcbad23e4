#include "gui/widgets/RefreshPacer.h"

#include <gtest/gtest.h>

#include <vector>

// The refresh rides on the display's vertical blanks while they arrive and goes back to its own
// timer when they stop; once nothing changes it lets go of both and only looks now and then.
// Times are given to the pacer, so nothing here waits on the clock.
namespace
{
struct OwnerTimer : juce::Timer
{
    void timerCallback() override {}
};

class Paced : public ::testing::Test
{
protected:
    using Pace = RefreshPacer::Pace;

    // Vertical blanks at `hz` from `startMs` for `seconds`; returns the times refreshed at.
    std::vector<double> blanks (double hz, double startMs, double seconds)
    {
        refreshedAt.clear();
        for (double t = startMs; t < startMs + 1000.0 * seconds; t += 1000.0 / hz)
        {
            now = t;
            pacer.vblankAt (t);
        }
        return refreshedAt;
    }

    // The owner's timer firing `count` times, 33 ms apart.
    void timerTicks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            now += 33.0;
            pacer.ownerTimerFired();
        }
    }

    // Rests the pacer: on the display's refresh, then half a second of nothing changing and the
    // first look, which lets go of the blanks.
    void rest()
    {
        changing = true;
        blanks (60.0, 1'000.0, 0.2);
        changing = false;
        blanks (60.0, now + 1000.0 / 60.0, 1.0);
        now += RefreshPacer::restingIntervalMs;
        pacer.watchAt (now);
    }

    juce::Component owner;
    OwnerTimer timer;
    double now = 0.0;
    bool changing = true;
    std::vector<double> refreshedAt;
    RefreshPacer pacer { owner, timer, 33,
                         [this]
                         {
                             refreshedAt.push_back (now);
                             return changing;
                         } };
};

TEST_F (Paced, RidesOnTheDisplaysRefreshAtAboutThirtyTimesASecond)
{
    EXPECT_FALSE (pacer.isPacedByDisplay()) << "no window, no blanks: the timer refreshes";
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);

    for (const auto hz : { 60.0, 100.0, 144.0 })
    {
        SCOPED_TRACE (hz);
        const auto at = blanks (hz, 10'000.0 * hz, 2.0);
        EXPECT_TRUE (pacer.isPacedByDisplay());
        EXPECT_FALSE (timer.isTimerRunning()) << "the timer's own wake-ups are gone";
        EXPECT_GE (at.size(), 56u);
        EXPECT_LE (at.size(), 68u);
        for (size_t i = 1; i < at.size(); ++i)
        {
            ASSERT_GE (at[i] - at[i - 1], 28.0);
            ASSERT_LE (at[i] - at[i - 1], 36.0);
        }
    }
}

TEST_F (Paced, TheFirstBlankRefreshesAtOnce)
{
    const auto at = blanks (60.0, 5'000.0, 0.01);
    ASSERT_EQ (at.size(), 1u);
    EXPECT_EQ (at.front(), 5'000.0);
}

TEST_F (Paced, HandsBackToTheTimerWhenBlanksStop)
{
    blanks (60.0, 1'000.0, 1.0);
    ASSERT_TRUE (pacer.isPacedByDisplay());
    const auto last = now;

    pacer.watchAt (last + 90.0);
    EXPECT_TRUE (pacer.isPacedByDisplay()) << "a few late blanks are no loss";
    EXPECT_FALSE (timer.isTimerRunning());

    pacer.watchAt (last + 250.0);
    EXPECT_FALSE (pacer.isPacedByDisplay());
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);

    // Shown again: back on the display's refresh.
    blanks (60.0, last + 5'000.0, 0.5);
    EXPECT_TRUE (pacer.isPacedByDisplay());
    EXPECT_FALSE (timer.isTimerRunning());
}

// A change in every half second keeps the full rate, whichever clock runs the refresh; half a
// second of none rests the refresh, and only the first look lets go of the blanks (a blank's own
// callback never removes its listener).
TEST_F (Paced, RestsAfterHalfASecondOfNothingChanging)
{
    struct Case
    {
        const char* clock;
        std::function<void (int)> refreshes;
    };
    const Case cases[] = {
        { "display", [this] (int n) { blanks (30.0, now + 1000.0 / 30.0, (n - 0.5) / 30.0); } },
        { "timer", [this] (int n) { timerTicks (n); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clock);
        changing = true;
        pacer.wake();
        c.refreshes (3);

        for (int i = 0; i < 4; ++i)
        {
            changing = false;
            c.refreshes (RefreshPacer::stillRefreshesBeforeRest - 1);
            changing = true;
            c.refreshes (1);
        }
        EXPECT_NE (pacer.getPace(), Pace::resting) << "a change in every half second";

        changing = false;
        c.refreshes (RefreshPacer::stillRefreshesBeforeRest);
        EXPECT_EQ (pacer.getPace(), Pace::resting);
        EXPECT_FALSE (timer.isTimerRunning());
        EXPECT_TRUE (pacer.isListeningToDisplay()) << "still inside the refresh that decided";

        refreshedAt.clear();
        blanks (60.0, now + 20.0, 0.1);
        EXPECT_TRUE (refreshedAt.empty()) << "blanks still on their way refresh nothing";

        pacer.watchAt (now + RefreshPacer::restingIntervalMs);
        EXPECT_FALSE (pacer.isListeningToDisplay());
        EXPECT_EQ (refreshedAt.size(), 1u) << "each look refreshes once";
    }
}

TEST_F (Paced, ALookThatFindsAChangeBringsBackTheFullRate)
{
    rest();
    ASSERT_EQ (pacer.getPace(), Pace::resting);
    ASSERT_FALSE (pacer.isListeningToDisplay());

    for (int i = 0; i < 3; ++i)
        pacer.watchAt (now += RefreshPacer::restingIntervalMs);
    EXPECT_EQ (pacer.getPace(), Pace::resting) << "looks finding nothing";

    changing = true;
    pacer.watchAt (now += RefreshPacer::restingIntervalMs);
    EXPECT_EQ (pacer.getPace(), Pace::timer);
    EXPECT_TRUE (pacer.isListeningToDisplay());
    EXPECT_TRUE (timer.isTimerRunning()) << "refreshing at once, blanks or none";
    EXPECT_EQ (timer.getTimerInterval(), 33);

    const auto at = blanks (60.0, now + 5.0, 0.5);
    EXPECT_TRUE (pacer.isPacedByDisplay());
    EXPECT_GE (at.size(), 14u);
}

TEST_F (Paced, WakingKeepsTheFullRateForAnotherHalfSecond)
{
    rest();
    pacer.wake(); // the mouse pressed over the owner
    EXPECT_EQ (pacer.getPace(), Pace::timer);
    EXPECT_TRUE (pacer.isListeningToDisplay());

    blanks (60.0, now + 5.0, 0.4);
    pacer.wake();
    blanks (60.0, now + 1000.0 / 60.0, 0.4);
    EXPECT_TRUE (pacer.isPacedByDisplay()) << "a press while awake counts as a change";
    blanks (60.0, now + 1000.0 / 60.0, 0.2);
    EXPECT_EQ (pacer.getPace(), Pace::resting);
}
} // namespace
