#include "EditorTestSupport.h"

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

// Each step flips the pill's visibility, so the editor lays it out again: right edge at 868, as
// wide as the pill asks (the pill's own tests check what that width holds), 96 at the least and
// never wider than 200, so that an endless version cannot cover the title strip.
TEST_F (EditorPill, LaysOutAgainWhenItAppearsAndDisappears)
{
    struct Step
    {
        juce::String version;
        bool visible;
        int minWidth, maxWidth;
    };
    const Step steps[] = { { "1.3.0-preview.20250301", true, 97, 199 },
                           { "1.1.0", false, 96, 96 },
                           { "2.0.0", true, 96, 96 },
                           { "1.0.0", false, 96, 96 },
                           { "3.0.0-" + juce::String::repeatedString ("W", 300), true, 200, 200 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.version.substring (0, 20));
        publish (step.version);
        ASSERT_EQ (pill().isVisible(), step.visible);

        const auto bounds = pill().getBounds();
        EXPECT_EQ (bounds.getWidth(), pill().getPreferredWidth());
        EXPECT_GE (bounds.getWidth(), step.minWidth);
        EXPECT_LE (bounds.getWidth(), step.maxWidth);
        EXPECT_EQ (bounds.getRight(), 868);
        EXPECT_EQ (bounds.getY(), 20);
        EXPECT_EQ (bounds.getHeight(), 20);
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
    EXPECT_EQ (style.pillFill.getARGB(), 0xffff6a1au);
    EXPECT_EQ (style.pillText.getARGB(), 0xffffffffu);
    EXPECT_EQ (style.cardFill.getARGB(), 0xff1c1d1fu);
    EXPECT_EQ (style.text.getARGB(), 0xffe8dfc8u);
    EXPECT_EQ (style.dimText.getARGB(), 0xff9a9282u);
    EXPECT_EQ (style.accent.getARGB(), 0xffff6a1au);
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
    EXPECT_EQ (pill().getDetails()->getBounds(), editor->getPanel().getLocalBounds());

    // A close request still on its way when the window goes finds nothing to touch (the
    // sanitizer builds would catch a touch), and the next window works as the first did.
    const juce::Component::SafePointer<juce::Component> panel (pill().getDetails());
    pill().getDetails()->close();
    closeEditor();
    EXPECT_EQ (panel.getComponent(), nullptr) << "deleted with the window";
    EditorTest::dispatchPending();

    openEditor();
    ASSERT_TRUE (pill().isVisible());
    pill().showDetails();
    EXPECT_NE (pill().getDetails(), nullptr);
}
} // namespace
