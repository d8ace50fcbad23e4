#include "EditorTestSupport.h"

namespace
{
using EditorComposition = EditorTest::EditorFixture;

TEST_F (EditorComposition, EveryKnobFollowsItsOwnParameter)
{
    const std::pair<const char*, HxKnob& (*) (OrvaneEditor&)> knobs[] = {
        { "input", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[0]; } },
        { "drive", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[1]; } },
        { "warmth", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[2]; } },
        { "bias", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[3]; } },
        { "mix", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[4]; } },
        { "output", [] (OrvaneEditor& e) -> HxKnob& { return *e.getToneKnobs()[5]; } },
        { "dehiss", [] (OrvaneEditor& e) -> HxKnob& { return e.getDehissKnob(); } },
        { "revive", [] (OrvaneEditor& e) -> HxKnob& { return e.getReviveKnob(); } },
    };

    // Each parameter gets its own position, so a knob bound to the wrong one shows.
    float position = 0.1f;
    for (const auto& [id, knob] : knobs)
    {
        processor.apvts.getParameter (id)->setValueNotifyingHost (position);
        position += 0.1f;
    }

    position = 0.1f;
    for (const auto& [id, knob] : knobs)
    {
        EXPECT_NEAR (knob (*editor).getTargetPosition(), position, 0.002f) << id;
        position += 0.1f;
    }

    // And the other way: a drag of the knob moves its parameter.
    auto& drive = *editor->getToneKnobs()[1];
    drive.getSlider().setValue (7.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 7.5f);
}

TEST_F (EditorComposition, SwitchesAndTheModeRowAreBoundBothWays)
{
    const std::pair<const char*, HxToggle& (*) (OrvaneEditor&)> toggles[] = {
        { "limiter", [] (OrvaneEditor& e) -> HxToggle& { return e.getLimiterToggle(); } },
        { "orv", [] (OrvaneEditor& e) -> HxToggle& { return e.getOrvToggle(); } },
        { "orvauto", [] (OrvaneEditor& e) -> HxToggle& { return e.getOrvAutoToggle(); } },
    };

    for (const auto& [id, toggle] : toggles)
    {
        SCOPED_TRACE (id);
        processor.apvts.getParameter ("orv")->setValueNotifyingHost (1.0f); // keeps auto listen enabled
        editor->tick();
        const auto before = processor.apvts.getRawParameterValue (id)->load() > 0.5f;
        EXPECT_EQ (toggle (*editor).isOn(), before);

        const juce::Point<float> middle (20.0f, 10.0f);
        WidgetTest::click (toggle (*editor), middle, middle);
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load() > 0.5f, ! before);
        EXPECT_EQ (toggle (*editor).isOn(), ! before);
    }

    auto& modes = editor->getModeRow();
    EXPECT_EQ (modes.choices, juce::StringArray ({ "CD", "INSTAGRAM", "RADIO", "VINYL", "CLUB", "STREAMING" }));
    EditorTest::setParameter (processor, "mode", 4.0f);
    EXPECT_EQ (modes.getSelected(), 4);

    const auto third = modes.getButtons()[2].getCentre().toFloat();
    WidgetTest::click (modes, third, third);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("mode")->load(), 2.0f);
}

TEST_F (EditorComposition, FaceplateCarriesTheProductsTextsAndFinish)
{
    auto& panel = editor->getPanel();
    EXPECT_EQ (panel.title, "Orvane");
    EXPECT_EQ (panel.subtitle,
               juce::String (juce::CharPointer_UTF8 ("TUBE COMPONENT MASTER ENGINE \xc2\xb7 MODEL OR-1")));
    EXPECT_EQ (panel.brand, "HALVEX");
    EXPECT_EQ (panel.earTitle, "ORVANE   v1.2.0");
    EXPECT_FALSE (panel.finish.wood) << "rack ears";
    EXPECT_EQ (panel.finish.titleInk, juce::Colour (0xfff1d08a));

    EXPECT_EQ (editor->getInputMeter().getCaption(), "INPUT");
    EXPECT_EQ (editor->getOutputMeter().getCaption(), "OUTPUT");
    EXPECT_EQ (editor->getInputMeter().getFaceLabel(), "VU");
    EXPECT_EQ (editor->getGlueCaption().text, "GLUE COMPRESSION");
    EXPECT_EQ (editor->getTubeCaption().text,
               juce::String (juce::CharPointer_UTF8 ("12AX7  \xc2\xb7  4X OVERSAMPLED")));
    EXPECT_EQ (editor->getRelistenButton().label, "RE-LISTEN");
    EXPECT_EQ (editor->getRelistenButton().getTooltip(),
               "Start listening again from here (after an edit, or on a new song).");
    EXPECT_EQ (editor->getModeRow().getTooltip(), "Target: the loudness and tone each master mode aims for.");

    const std::pair<HxToggle*, juce::uint32> lamps[] = { { &editor->getLimiterToggle(), 0xffe0452f },
                                                         { &editor->getOrvToggle(), 0xfff0a12a },
                                                         { &editor->getOrvAutoToggle(), 0xff3fd08a } };
    for (const auto& [toggle, lamp] : lamps)
        EXPECT_EQ (toggle->lamp, juce::Colour (lamp)) << toggle->onText;

    const juce::Colour caps[] = { Hx::Cap::grey,   Hx::Cap::red,  Hx::Cap::orange,
                                  Hx::Cap::yellow, Hx::Cap::grey, Hx::Cap::blue };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (editor->getToneKnobs()[i]->getCap(), caps[i]) << i;

    auto& status = editor->getStatusLabel();
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xfff0c070));
    EXPECT_FALSE (status.isEditable());
}

TEST_F (EditorComposition, EveryWidgetIsAVisibleChildOfThePanel)
{
    auto& panel = editor->getPanel();
    std::vector<juce::Component*> widgets { &editor->getInputMeter(),     &editor->getOutputMeter(),
                                            &editor->getModeRow(),        &editor->getLimiterToggle(),
                                            &editor->getTube(),           &editor->getTubeCaption(),
                                            &editor->getGlueLeds(),       &editor->getGlueCaption(),
                                            &editor->getOrvToggle(),      &editor->getOrvAutoToggle(),
                                            &editor->getRelistenButton(), &editor->getDehissKnob(),
                                            &editor->getReviveKnob(),     &editor->getStatusLabel() };
    for (auto* knob : editor->getToneKnobs())
        widgets.push_back (knob);

    for (auto* w : widgets)
    {
        EXPECT_EQ (w->getParentComponent(), &panel);
        EXPECT_TRUE (w->isVisible());
    }

    // The pill lies on top of everything else.
    ASSERT_NE (editor->getUpdatePill(), nullptr);
    EXPECT_EQ (panel.getChildren().getLast(), editor->getUpdatePill());
}
} // namespace
