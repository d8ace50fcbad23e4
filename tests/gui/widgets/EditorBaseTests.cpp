#include "WidgetTestSupport.h"

#include "gui/widgets/HxEditorBase.h"

#include <gtest/gtest.h>

namespace
{
struct Editor : HxEditorBase
{
    explicit Editor (juce::AudioProcessor& p)
        : HxEditorBase (p, "Orvane", "Test unit", {})
    {
    }

    bool tick() override
    {
        ++ticks;
        return false;
    }

    int ticks = 0;
};

TEST (HxEditorBase, ScaleFollowsTheWidthBetweenOneAndOneAndAHalf)
{
    const std::pair<float, float> cases[] = { { 1040.0f, 1.0f }, { 1300.0f, 1.25f }, { 1560.0f, 1.5f },
                                              { 2400.0f, 1.5f }, { 800.0f, 1.0f },   { 0.0f, 1.0f } };
    for (const auto& [width, scale] : cases)
        EXPECT_FLOAT_EQ (HxEditorBase::scaleFor (width, 1040, 1.0f), scale) << width;
}

TEST (HxEditorBase, LeavesThePanelAloneUntilTheDesignSizeIsSet)
{
    WidgetTest::Processor processor;
    Editor editor (processor);
    editor.setSize (500, 300);

    EXPECT_TRUE (editor.getPanel().getBounds().isEmpty());
    EXPECT_TRUE (editor.getPanel().getTransform().isIdentity());
    EXPECT_EQ (editor.getScale(), 1.0f);
}

TEST (HxEditorBase, OpensAtTheDesignSizeAndResizesInProportion)
{
    WidgetTest::Processor processor;
    Editor editor (processor);
    editor.setDesignSize (1040, 490);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1040, 490));
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1040);
    EXPECT_EQ (limits->getMinimumHeight(), 490);
    EXPECT_EQ (limits->getMaximumWidth(), 1560);
    EXPECT_EQ (limits->getMaximumHeight(), 735);
    EXPECT_NEAR (limits->getFixedAspectRatio(), 1040.0 / 490.0, 1e-9);
    EXPECT_TRUE (editor.isResizable());
}

TEST (HxEditorBase, MagnifiesThePanelAsAUnitWithinItsLimits)
{
    WidgetTest::Processor processor;
    Editor editor (processor);
    editor.setDesignSize (1040, 490);

    // Wider than allowed (a host ignoring the limits), allowed, and narrower than allowed.
    const std::tuple<int, int, float> cases[] = {
        { 1300, 613, 1.25f }, { 1560, 735, 1.5f }, { 2000, 942, 1.5f }, { 900, 424, 1.0f }
    };
    for (const auto& [width, height, scale] : cases)
    {
        SCOPED_TRACE (width);
        editor.setSize (width, height);
        EXPECT_FLOAT_EQ (editor.getScale(), scale);
        EXPECT_EQ (editor.getPanel().getBounds(), juce::Rectangle<int> (0, 0, 1040, 490)) << "design pixels";
        EXPECT_EQ (editor.getPanel().getTransform(), juce::AffineTransform::scale (scale));
    }
}

TEST (HxEditorBase, InkShowsBeyondTheLargestPanel)
{
    WidgetTest::Processor processor;
    Editor editor (processor);
    editor.setDesignSize (200, 100);
    editor.setSize (400, 200);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (350, 100), Hx::Palette::ink) << "right of the panel's 300 pixels";
    EXPECT_EQ (image.getPixelAt (100, 180), Hx::Palette::ink) << "below its 150 pixels";
    EXPECT_NE (image.getPixelAt (100, 100), Hx::Palette::ink) << "the panel itself";
}

TEST (HxEditorBase, TicksEveryThirtyThreeMillisecondsFromConstruction)
{
    WidgetTest::Processor processor;
    Editor editor (processor);

    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);
    editor.timerCallback();
    EXPECT_EQ (editor.ticks, 1);

    editor.setVisible (false);
    EXPECT_TRUE (editor.isTimerRunning()) << "hidden editors keep ticking";
}

TEST (HxEditorBase, EveryWidgetInheritsTheLookAndFeel)
{
    WidgetTest::Processor processor;
    Editor editor (processor);
    juce::TextButton button;
    editor.getPanel().addAndMakeVisible (button);

    EXPECT_NE (dynamic_cast<HxLookAndFeel*> (&button.getLookAndFeel()), nullptr);
    editor.getPanel().removeChildComponent (&button);
}
} // namespace
