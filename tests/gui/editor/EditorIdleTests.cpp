#include "EditorTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <functional>

// An editor with nothing moving (no audio, no changes) repaints nothing: its timers may tick, but
// no drawn value changes, so no repaint request leaves any of its components. Checked by counting
// the repaint requests that reach the editor while every timer of the editor and its widgets is run
// by hand, tick by tick; nothing here depends on the clock. Settled, the editor's refresh rests:
// it lets go of the display's vertical blanks and only looks for a change now and then, until
// signal flows again.
namespace
{
// Stands in for the editor's cached image, only to count the repaint requests that reach it from
// the editor itself or from anything inside it.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

    int count = 0;
};

// Every timer that runs in `root` and below, the tooltip window's aside (it follows the real
// mouse).
void collectTimers (juce::Component& root, std::vector<juce::Timer*>& timers)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&root);
        timer != nullptr && dynamic_cast<juce::TooltipWindow*> (&root) == nullptr)
        timers.push_back (timer);
    for (auto* child : root.getChildren())
        collectTimers (*child, timers);
}

class EditorIdle : public EditorTest::EditorFixture
{
public:
    void SetUp() override
    {
        EditorTest::EditorFixture::SetUp();
        processor.prepareToPlay (48000.0, 480);
        watch();
    }

    // Repaint requests from now on reach the counter.
    void watch()
    {
        editor->setVisible (true);
        counter = new RepaintCounter();
        editor->setCachedComponentImage (counter); // the editor owns it
    }

    // One 33 ms tick of the editor and one step of every widget timer that is running; a resting
    // refresh looks for a change instead (at every step, more often than it would).
    void runTimersOnce()
    {
        std::vector<juce::Timer*> timers;
        collectTimers (*editor, timers);
        for (auto* timer : timers)
            if (timer->isTimerRunning())
                timer->timerCallback();
        nowMs += HxEditorBase::tickIntervalMs;
        if (isResting())
            editor->getPacer().watchAt (nowMs);
        EditorTest::dispatchPending();
    }

    bool isResting() { return editor->getPacer().getPace() == RefreshPacer::Pace::resting; }

    // Lets everything that moves come to rest (ten seconds of ticks), then counts the repaint
    // requests over another ten seconds.
    int repaintsOnceSettled()
    {
        for (int i = 0; i < 300; ++i)
            runTimersOnce();
        counter->count = 0;
        for (int i = 0; i < 300; ++i)
            runTimersOnce();
        return counter->count;
    }

    OrvaneProcessor& getProcessor() { return processor; }

    void play (double seconds)
    {
        auto song = signals::denseMix ((int) (48000.0 * seconds), 48000.0, 0.5f, 24);
        harness::processInBlocks (processor, song, { 480 });
    }

    void playSilence (double seconds)
    {
        juce::AudioBuffer<float> silence (2, (int) (48000.0 * seconds));
        silence.clear();
        harness::processInBlocks (processor, silence, { 480 });
    }

protected:
    RepaintCounter* counter = nullptr;
    double nowMs = 0.0;
};

TEST_F (EditorIdle, RepaintsWhileSomethingMovesOnly)
{
    // The counter sees what moves: a needle rising, a tube brightening.
    processor.outputPeak = 0.5f;
    runTimersOnce();
    runTimersOnce();
    EXPECT_GT (counter->count, 0);

    processor.outputPeak = 0.0f;
    EXPECT_EQ (repaintsOnceSettled(), 0);
}

TEST_F (EditorIdle, RestsOnceSettledAndWakesWhenSignalFlows)
{
    EXPECT_EQ (repaintsOnceSettled(), 0);
    ASSERT_TRUE (isResting());
    EXPECT_FALSE (editor->getPacer().isListeningToDisplay()) << "an idle window has nothing to wake for";
    EXPECT_FALSE (editor->isTimerRunning());

    play (0.1);
    runTimersOnce(); // the next look
    EXPECT_FALSE (isResting());
    EXPECT_TRUE (editor->getPacer().isListeningToDisplay());
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_GT (editor->getInputMeter().getTargetPosition(), VuMeter::positionForDb (-20.0f)) << "the needle rises";

    // While the song plays the refresh keeps its full rate, and the meters move.
    counter->count = 0;
    for (int i = 0; i < 30; ++i)
    {
        play (0.033);
        runTimersOnce();
        ASSERT_FALSE (isResting()) << i;
    }
    EXPECT_GT (counter->count, 0);
}

struct IdleState
{
    const char* name;
    const char* what;
    std::function<void (EditorIdle&)> enter;
};

void PrintTo (const IdleState& state, std::ostream* os)
{
    *os << state.what;
}

class EditorIdleStates
    : public EditorIdle
    , public ::testing::WithParamInterface<IdleState>
{
};

TEST_P (EditorIdleStates, RepaintsNothingOnceSettled)
{
    GetParam().enter (*this);
    EXPECT_EQ (repaintsOnceSettled(), 0);
    EXPECT_TRUE (isResting());
    EXPECT_FALSE (editor->getPacer().isListeningToDisplay());
}

const IdleState idleStates[] = {
    { "JustOpened", "just opened", [] (EditorIdle&) {} },
    { "AfterASong", "a song played, then silence",
      [] (EditorIdle& t)
      {
          t.play (4.0);
          t.playSilence (4.0);
      } },
    { "RemasteredThenSilence", "Orv AI remastered the song with auto listen, then silence",
      [] (EditorIdle& t)
      {
          EditorTest::setParameter (t.getProcessor(), "orv", 1.0f);
          t.play (10.0);
          t.playSilence (4.0);
      } },
    { "AssistantEngaged", "LEARN landed on a target of the user's, COMPARE heard, AMOUNT at half",
      [] (EditorIdle& t)
      {
          auto& p = t.getProcessor();
          EditorTest::setParameter (p, "orv", 1.0f);
          EditorTest::setParameter (p, "learn", 1.0f);
          EditorTest::setParameter (p, "target", -12.0f);
          EditorTest::setParameter (p, "amount", 50.0f);
          t.play (10.0);
          t.playSilence (4.0);
          p.setCompareEngaged (true);
          p.learnStatus = LearnStatus::Landed;
          p.learnedTrimDb = 1.5f;
          p.compareHeard = true;
      } },
    { "HostStoppedCalling", "the host stopped calling in the middle of a song", [] (EditorIdle& t) { t.play (4.0); } },
};

INSTANTIATE_TEST_SUITE_P (Editor, EditorIdleStates, ::testing::ValuesIn (idleStates),
                          [] (const auto& state) { return std::string (state.param.name); });
} // namespace
