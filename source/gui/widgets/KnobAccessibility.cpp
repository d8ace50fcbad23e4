#include "KnobAccessibility.h"

namespace KnobAccessibility
{
namespace
{
class Value : public juce::AccessibilityValueInterface
{
public:
    explicit Value (HxKnob& knobToUse)
        : knob (knobToUse)
    {
    }

    bool isReadOnly() const override { return ! knob.isEnabled(); }
    double getCurrentValue() const override { return knob.getRange().convertFrom0to1 (knob.getTargetPosition()); }
    juce::String getCurrentValueAsString() const override { return knob.valueText (knob.getTargetPosition()); }

    void setValue (double newValue) override
    {
        const auto& range = knob.getRange();
        knob.setValueAsGesture (juce::jlimit ((double) range.start, (double) range.end, newValue));
    }

    void setValueAsString (const juce::String& text) override
    {
        const auto& range = knob.getRange();
        const auto result = ValueEntry::parse (text, range.start, range.end, knob.getUnit());
        if (result.outcome == ValueEntry::Outcome::accepted || result.outcome == ValueEntry::Outcome::clamped)
            knob.setValueAsGesture (result.value);
    }

    AccessibleValueRange getRange() const override
    {
        const auto& range = knob.getRange();
        return { { range.start, range.end }, knob.fineStep() };
    }

private:
    HxKnob& knob;
};

class Handler : public juce::AccessibilityHandler
{
public:
    Handler (HxKnob::KnobSlider& sliderToWrap, HxKnob& knob)
        : juce::AccessibilityHandler (sliderToWrap, juce::AccessibilityRole::slider, {},
                                      { std::make_unique<Value> (knob) })
        , slider (sliderToWrap)
    {
    }

    juce::String getHelp() const override { return slider.getTooltip(); }

private:
    HxKnob::KnobSlider& slider;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> create (HxKnob::KnobSlider& slider, HxKnob& knob)
{
    return std::make_unique<Handler> (slider, knob);
}
} // namespace KnobAccessibility
