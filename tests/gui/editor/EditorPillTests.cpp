#include "EditorTestSupport.h"

#include "gui/editor/ConsoleColours.h"
#include "gui/theme/Fonts.h"

namespace
{
using Rect = juce::Rectangle<int>;

class EditorPill : public EditorTest::EditorFixture
{
protected:
    // Lets the open editor's service adopt what was stored and its pill show it.
    void publish (const juce::String& version)
    {
        sandbox->offer (version, EditorTest::UpdateSandbox::now + (++publications));
        juce::SharedResourcePointer<hxupdate::Service>()->loadCache();
        editor->getUpdatePill()->refresh();
    }

    hxupdate::UpdatePill& pill() { return *editor->getUpdatePill(); }

    // The pill's width for its current text: measured at 12.4 in its own font, at least 76, plus 20.
    int widthForText() const
    {
        const auto& style = editor->getUpdatePill()->getStyle();
        const auto measured = style.font.withHeight (12.4f).getStringWidthFloat (editor->getUpdatePill()->getText());
        return juce::jmax (juce::roundToInt (measured), 76) + 20;
    }

    int publications = 0;
};

TEST_F (EditorPill, HiddenWithNothingToOfferAndSizedForAPlaceholder)
{
    EXPECT_FALSE (pill().isVisible());
    EXPECT_EQ (pill().getText(), "UPDATE 0.0.0");
    EXPECT_EQ (pill().getBounds(), Rect (868 - 96, 20, 96, 20));
    EXPECT_EQ (pill().getParentComponent(), &editor->getPanel());
}

TEST_F (EditorPill, ShowsAnOfferedReleaseRightAlignedInTheTopBand)
{
    closeEditor();
    sandbox->offer ("1.3.0");
    openEditor();

    ASSERT_TRUE (pill().isVisible());
    EXPECT_EQ (pill().getText(), "UPDATE 1.3.0");
    EXPECT_EQ (pill().getBounds(), Rect (868 - 96, 20, 96, 20));

    // Unchanged when the window is magnified.
    editor->setSize (1560, 735);
    EXPECT_EQ (pill().getBounds(), Rect (868 - 96, 20, 96, 20));
}

TEST_F (EditorPill, LaysOutAgainWhenItAppearsAndDisappears)
{
    // A long version makes the pill wider than its minimum, so the re-layout shows in its width.
    const juce::String longVersion = "1.3.0-preview.20250301";

    struct Step
    {
        juce::String version;
        bool visible;
    };
    const Step steps[] = { { longVersion, true }, { "1.1.0", false }, { "2.0.0", true } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.version);
        publish (step.version);
        ASSERT_EQ (pill().isVisible(), step.visible);

        const auto width = widthForText();
        EXPECT_EQ (pill().getBounds(), Rect (868 - width, 20, width, 20)) << pill().getText();
        if (step.version == longVersion)
        {
            EXPECT_GT (width, 96);
        }
    }
}

TEST_F (EditorPill, KeepsItsWidthWhenOnlyTheVersionChanges)
{
    publish ("1.3.0");
    ASSERT_TRUE (pill().isVisible());
    const auto before = pill().getBounds();

    publish ("1.3.0-preview.20250301");
    EXPECT_EQ (pill().getBounds(), before) << "no visibility change, no layout";

    editor->resized();
    EXPECT_GT (pill().getWidth(), before.getWidth()) << "the next layout measures the new text";
    EXPECT_EQ (pill().getRight(), 868);
}

TEST_F (EditorPill, WearsTheConsoleColours)
{
    const auto& style = pill().getStyle();
    EXPECT_EQ (style.pillFill, ConsoleColours::tubeGlow);
    EXPECT_EQ (style.pillText, juce::Colours::white);
    EXPECT_EQ (style.cardFill, ConsoleColours::darkPanel);
    EXPECT_EQ (style.text, ConsoleColours::cream);
    EXPECT_EQ (style.dimText, ConsoleColours::dimCream);
    EXPECT_EQ (style.accent, ConsoleColours::tubeGlow);
    EXPECT_FLOAT_EQ (style.font.getHeight(), Fonts::engraved (11.0f).getHeight());
    EXPECT_EQ (style.font.getTypefaceName(), Fonts::engraved (11.0f).getTypefaceName());
    EXPECT_FLOAT_EQ (style.cornerRadius, 3.0f);
    EXPECT_EQ (style.label, "UPDATE");
}

TEST_F (EditorPill, TheDetailsCardMagnifiesWithTheFaceplate)
{
    closeEditor();
    sandbox->offer ("1.3.0");
    openEditor();
    pill().showDetails();
    auto* details = pill().getDetails();
    ASSERT_NE (details, nullptr);

    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        editor->setSize (juce::roundToInt (1040 * scale), juce::roundToInt (490 * scale));
        EXPECT_EQ (details->getBounds(), Rect (0, 0, 1040, 490)) << "it covers the faceplate";
        const auto card = details->getCard();
        EXPECT_EQ (editor->getLocalArea (details, card.toFloat()), card.toFloat() * scale) << "in the window";
    }
}

TEST_F (EditorPill, ClosingTheEditorWithItsDetailsOpenTakesThePanelAlong)
{
    closeEditor();
    sandbox->offer ("1.3.0");
    openEditor();
    pill().showDetails();
    ASSERT_NE (pill().getDetails(), nullptr);
    EXPECT_EQ (pill().getDetails()->getParentComponent(), &editor->getPanel())
        << "over the whole faceplate, magnified with it";

    closeEditor();
    EditorTest::dispatchPending(); // a late close request must find nothing to touch
    SUCCEED();
}
} // namespace
