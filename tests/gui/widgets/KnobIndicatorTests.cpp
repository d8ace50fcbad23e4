#include "WidgetTestSupport.h"

#include "gui/theme/Fonts.h"
#include "gui/widgets/HxKnob.h"
#include "gui/widgets/KnobPainting.h"
#include "gui/widgets/ValueEntry.h"

#include <gtest/gtest.h>

// What the knob draws besides its own pointer: the value in effect, the 0 dB mark, and whether its
// read-outs and typed-entry field fit it.
namespace
{
bool isAmber (juce::Colour c)
{
    return c.getRed() > 180 && c.getGreen() > 100 && c.getGreen() < 200 && c.getBlue() < 90;
}

class KnobIndicators : public ::testing::Test
{
protected:
    void SetUp() override { knob.placeIn ({ 0, 0, 130, 110 }, 56); }

    // The settled knob's pixel (no read-out over it) at a position along the sweep.
    juce::Colour pixelAt (float position, float radiusFactor)
    {
        while (knob.isTimerRunning())
            knob.timerCallback();

        const auto g = HxKnob::geometryFor (56, true);
        const auto p =
            KnobPainting::polar (g.centre, HxKnob::pointerAngle (position, position), radiusFactor * g.radius);
        return knob.createComponentSnapshot (knob.getLocalBounds())
            .getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    WidgetTest::Processor processor;
    juce::RangedAudioParameter& amount = processor.parameter ("amount");
    HxKnob knob { amount, "Drive", HxKnob::Body::capDark, "%" };
};

TEST_F (KnobIndicators, TheValueInEffectShowsAsAnArcToItsPositionWhateverTheKnobsOwnValue)
{
    amount.setValueNotifyingHost (0.2f); // the knob's own value stays where it is
    knob.setAppliedPosition (0.7f);

    struct Sample
    {
        float position, radius;
        bool amber;
    };
    const Sample samples[] = {
        { 0.05f, 1.05f, true }, { 0.45f, 1.05f, true },  { 0.66f, 1.05f, true }, // the arc, from the start
        { 0.8f, 1.05f, false }, { 0.95f, 1.05f, false },                         // none past the value
        { 0.7f, 1.2f, true },                                                    // the mark across the scale
    };

    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "dimmed: the value in effect keeps its strength");
        knob.setEnabled (enabled);
        for (const auto& s : samples)
            EXPECT_EQ (isAmber (pixelAt (s.position, s.radius)), s.amber)
                << s.position << " at " << s.radius << ": " << pixelAt (s.position, s.radius).toString();
    }

    knob.setAppliedPosition (-1.0f);
    EXPECT_FALSE (isAmber (pixelAt (0.45f, 1.05f))) << "nothing is drawn without a value in effect";
    EXPECT_FALSE (isAmber (pixelAt (0.7f, 1.2f)));
}

TEST_F (KnobIndicators, TheMarkStandsOutBeyondTheOrdinaryTicks)
{
    // The middle major tick ends at 1.24 radii; the mark reaches 1.3.
    const auto brightness = [this] { return pixelAt (0.5f, 1.28f).getPerceivedBrightness(); };
    const auto plain = brightness();
    knob.markPosition = 0.5f;
    knob.repaint();
    EXPECT_GT (brightness(), plain + 0.4f);
}

//==============================================================================
// Every read-out a knob of each kind can show, and the typed-entry field, inside the knob at 1x.
TEST_F (KnobIndicators, ReadoutsAndTheFieldFitTheKnobAt1x)
{
    auto& gain = processor.parameter ("gain");
    struct Kind
    {
        juce::RangedAudioParameter& parameter;
        const char* unit;
        bool signedValues;
        int diameter;
    };
    const Kind kinds[] = { { gain, "dB", true, 56 }, { amount, "%", false, 56 }, { amount, "%", false, 36 } };

    for (const auto& kind : kinds)
    {
        HxKnob k (kind.parameter, "Kind", HxKnob::Body::steel, kind.unit);
        k.signedValues = kind.signedValues;
        k.placeIn ({ 0, 0, 130, 110 }, kind.diameter);
        const auto g = HxKnob::geometryFor (kind.diameter, true);

        for (const auto position : { 0.0f, 0.013f, 0.5f, 0.987f, 1.0f })
            for (const auto* suffix : { "", " min", " max" })
            {
                const auto text = k.valueText (position) + suffix;
                SCOPED_TRACE (text + " on " + juce::String (kind.diameter));
                const auto width = KnobPainting::readoutTextWidth (text);
                const auto bubble = KnobPainting::readoutBubble (width, g.centre, g.radius, k.getWidth());
                EXPECT_LE (width + 10.0f, bubble.getWidth()) << "room on both sides of the text";
                EXPECT_GE (bubble.getX(), 0.0f);
                EXPECT_LE (bubble.getRight(), (float) k.getWidth());
                EXPECT_GE (bubble.getY(), 15.0f) << "clear of the title";
                EXPECT_GE (bubble.getHeight(), KnobPainting::readoutFont().getHeight());
            }

        // Each scale legend fits its box at the legend size.
        const auto legendFont = Fonts::engraved (g.fontSize).withExtraKerningFactor (0.02f);
        for (const auto& legend : k.getLegends())
            EXPECT_LE (legendFont.getStringWidthFloat (legend), 3.2f * g.fontSize) << legend;
        EXPECT_GE (g.fontSize, 9.5f) << "legible at 1x";

        // The field holds the longest value text, and the refusal's range.
        const auto field = HxKnob::entryBoundsFor (g);
        EXPECT_TRUE (k.getLocalBounds().contains (field));
        const auto fieldFont = Fonts::mono (HxValueField::fontHeight);
        for (const auto& text : { k.valueText (0.0f), k.valueText (1.0f), k.rangeText() })
            EXPECT_LE (fieldFont.getStringWidthFloat (text) + 6.0f, (float) field.getWidth()) << text;
        EXPECT_LE (fieldFont.getHeight() + 4.0f, (float) field.getHeight());
    }
}
} // namespace
