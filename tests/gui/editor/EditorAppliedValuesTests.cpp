#include "EditorTestSupport.h"

// What the faceplate shows of the values in effect while Orv AI drives DRIVE, WARMTH, DE-HISS and
// REVIVE, in each of its states.
namespace
{
using EditorAppliedValues = EditorTest::EditorFixture;

struct OrvState
{
    const char* name;
    bool orv, autoListen;
    int listenState;
    bool applied;         // the analysis' values are in effect
    bool restorationOwn;  // DE-HISS and REVIVE work from their own settings (and can be turned)
    const char* idleNote; // why DE-HISS and REVIVE do nothing, when they do nothing
};

const OrvState states[] = {
    { "Orv AI off", false, true, ListenState::Off, false, false, "ORV AI is off" },
    { "off, with an old result", false, true, ListenState::Remastered, false, false, "ORV AI is off" },
    { "on with auto listen, listening", true, true, ListenState::Listening, false, false, "listens" },
    { "on with auto listen, ready", true, true, ListenState::Off, false, false, "listens" },
    { "on with auto listen, remastered", true, true, ListenState::Remastered, true, false, nullptr },
    { "on, manual, listening", true, false, ListenState::Listening, false, true, nullptr },
    { "on, manual, remastered", true, false, ListenState::Remastered, false, true, nullptr },
};

TEST_F (EditorAppliedValues, EachKnobShowsTheValueInEffectInEveryOrvAiState)
{
    // The analysis proposes values unlike the knobs' own (drive 3, warmth 50, de-hiss 50, revive 50),
    // at positions that follow from the knobs' linear ranges: drive 0...10, the others 0...100 %.
    processor.autoDrive = 3.5f;
    processor.autoWarmth = 40.0f;
    processor.autoDehiss = 70.0f;
    processor.autoRevive = 12.0f;
    struct Knob
    {
        HxKnob& knob;
        float appliedPosition, ownPosition;
        const char* appliedText;
        const char* ownText;
    };
    const Knob knobs[] = {
        { *editor->getToneKnobs()[1], 0.35f, 0.3f, "3.50", "3.00" },
        { *editor->getToneKnobs()[2], 0.40f, 0.5f, "40.0 %", "50.0 %" },
        { editor->getDehissKnob(), 0.70f, 0.5f, "70.0 %", "50.0 %" },
        { editor->getReviveKnob(), 0.12f, 0.5f, "12.0 %", "50.0 %" },
    };

    for (const auto& s : states)
    {
        SCOPED_TRACE (s.name);
        processor.apvts.getParameter ("orv")->setValueNotifyingHost (s.orv ? 1.0f : 0.0f);
        processor.apvts.getParameter ("orvauto")->setValueNotifyingHost (s.autoListen ? 1.0f : 0.0f);
        processor.listenState = s.listenState;
        editor->tick();

        for (const auto& k : knobs)
        {
            SCOPED_TRACE (k.knob.getTitle());
            const auto restoration = &k.knob == &editor->getDehissKnob() || &k.knob == &editor->getReviveKnob();

            EXPECT_NEAR (k.knob.getTargetPosition(), k.ownPosition, 1e-5f) << "the user's pointer stays";
            if (s.applied)
            {
                EXPECT_NEAR (k.knob.getAppliedPosition(), k.appliedPosition, 1e-5f);
                EXPECT_EQ (k.knob.getNote(), "Set by Orv AI: " + juce::String (k.appliedText) +
                                                 " in effect. Your setting (" + k.ownText +
                                                 ") returns when ORV AI or AUTO LISTEN is off.");
                EXPECT_TRUE (k.knob.getSlider().getTooltip().contains ("Set by Orv AI"));
            }
            else
            {
                EXPECT_LT (k.knob.getAppliedPosition(), 0.0f) << "no second indicator";
            }

            if (restoration)
                EXPECT_EQ (k.knob.isEnabled(), s.restorationOwn) << "dimmed unless its own value works";
            else
                EXPECT_TRUE (k.knob.isEnabled()) << "the user may prepare DRIVE and WARMTH at any time";

            // The tooltip's extra line: who sets the knob, or why it does nothing, or none.
            if (restoration && s.idleNote != nullptr)
            {
                EXPECT_TRUE (k.knob.getNote().contains (s.idleNote)) << k.knob.getNote();
            }
            else if (! s.applied)
            {
                EXPECT_TRUE (k.knob.getNote().isEmpty()) << k.knob.getNote();
            }
        }
    }
}

TEST_F (EditorAppliedValues, NewResultsMoveTheIndicatorAndLeavingAutoListenRemovesIt)
{
    processor.apvts.getParameter ("orv")->setValueNotifyingHost (1.0f);
    processor.listenState = ListenState::Remastered;
    auto& drive = *editor->getToneKnobs()[1];

    for (const auto& [proposed, position] : { std::pair (2.0f, 0.2f), std::pair (7.25f, 0.725f) })
    {
        processor.autoDrive = proposed;
        editor->tick();
        EXPECT_NEAR (drive.getAppliedPosition(), position, 1e-5f);
    }

    processor.apvts.getParameter ("orvauto")->setValueNotifyingHost (0.0f);
    editor->tick();
    EXPECT_LT (drive.getAppliedPosition(), 0.0f);
    EXPECT_TRUE (drive.getNote().isEmpty());
}
} // namespace
