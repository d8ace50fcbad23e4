#include "HxKnob.h"

#include "FinishTone.h"
#include "KnobPainting.h"
#include "gui/theme/Fonts.h"
#include "gui/theme/Paint.h"
#include "gui/theme/RackPanel.h"

HxKnob::KnobSlider::KnobSlider (HxKnob& ownerToUse)
    : owner (ownerToUse)
{
}

HxKnob::KnobSlider::~KnobSlider() = default;

void HxKnob::KnobSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    owner.startAnimating();
}

void HxKnob::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    owner.startAnimating();
}

void HxKnob::KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The slider resets to the default only when enabled; the read-out shows either way, so a
    // disabled knob still tells its value.
    juce::Slider::mouseDoubleClick (e);
    owner.readoutFrames = readoutFramesAfterClick;
    owner.startAnimating();
}

void HxKnob::KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
    owner.readoutFrames = readoutFramesAfterClick;
    owner.startAnimating();
}

//==============================================================================
HxKnob::HxKnob (juce::RangedAudioParameter& parameter, juce::String titleToUse, Body bodyToUse, juce::String unitToUse)
    : labelColour (Hx::Palette::labelGrey)
    , param (parameter)
    , title (std::move (titleToUse))
    , unit (std::move (unitToUse))
    , body (bodyToUse)
    , shownTitle (Paint::utf8 (title).toUpperCase())
    , cap (Hx::Cap::grey)
{
    slider = std::make_unique<KnobSlider> (*this);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setRotaryParameters (sweepStart, sweepStart + sweep, true);
    slider->setScrollWheelEnabled (true);
    slider->setMouseDragSensitivity (200);
    slider->setVelocityBasedMode (false);
    slider->setWantsKeyboardFocus (false);
    slider->setMouseClickGrabsKeyboardFocus (false);
    slider->setOpaque (false);
    addAndMakeVisible (*slider);
    slider->setTitle (title);

    slider->onValueChange = [this]
    {
        targetPos = normalisedValue();
        if (shownPos < 0.0f)
            shownPos = targetPos; // nothing to ease from yet
        startAnimating();
    };
    slider->onDragStart = [this]
    {
        dragging = true;
        startAnimating();
        repaint();
    };
    slider->onDragEnd = [this]
    {
        dragging = false;
        readoutFrames = readoutFramesAfterDrag;
        startAnimating();
    };

    // Takes the parameter's range, text conversion and default (for double-click), and pushes the
    // current value.
    attachment = std::make_unique<juce::SliderParameterAttachment> (param, *slider, nullptr);

    targetPos = shownPos = normalisedValue();

    const auto geometry = geometryFor (diameter, showScale);
    setSize (geometry.width, geometry.height);
}

HxKnob::~HxKnob()
{
    stopTimer();
    attachment.reset(); // it refers to the slider
}

void HxKnob::setCap (juce::Colour newCap)
{
    cap = newCap;
    repaint();
}

void HxKnob::placeIn (juce::Rectangle<int> area, int newDiameter)
{
    diameter = newDiameter;
    const auto geometry = geometryFor (diameter, showScale);
    setBounds (area.getX() + area.getWidth() / 2 - geometry.width / 2,
               area.getY() + area.getHeight() / 2 - geometry.height / 2, geometry.width, geometry.height);
    resized();
}

void HxKnob::resized()
{
    const auto geometry = geometryFor (diameter, showScale);
    const auto side = 1.12f * (float) diameter;
    slider->setBounds (juce::roundToInt (geometry.centre.x - side / 2.0f),
                       juce::roundToInt (geometry.centre.y - side / 2.0f), juce::roundToInt (side),
                       juce::roundToInt (side));
    legendCache.valid = false;
}

//==============================================================================
HxKnob::Geometry HxKnob::geometryFor (int diameterToUse, bool withScale) noexcept
{
    Geometry g;
    const auto d = (float) diameterToUse;
    g.radius = d / 2.0f;
    g.fontSize = juce::jlimit (7.5f, 10.5f, 0.13f * d);
    g.legendBand = withScale ? 1.75f * g.fontSize : 2.0f;
    g.scaleRadius = 1.24f * g.radius;
    g.width = juce::roundToInt (2.0f * (g.scaleRadius + g.legendBand) + 1.6f * g.fontSize);
    g.height = juce::roundToInt (2.0f * (g.scaleRadius + g.legendBand)) + 17;
    // A 15-pixel title strip sits above the scale.
    g.centre = { (float) g.width / 2.0f, 16.0f + g.legendBand + g.scaleRadius };
    return g;
}

HxKnob::ScaleMarks HxKnob::scaleMarksFor (int diameterToUse, bool automatic, int labelCount, int givenLabels) noexcept
{
    ScaleMarks marks;
    int majorTicks = labelCount;

    if (automatic && diameterToUse < 42)
    {
        // Too small for more: minimum, middle and maximum.
        marks.legends = 3;
        majorTicks = 5;
    }
    else
    {
        marks.legends = automatic ? juce::jmax (0, labelCount) : givenLabels;
    }

    marks.ticks = 2 * juce::jmax (2, majorTicks) - 1;
    return marks;
}

juce::String HxKnob::legendFor (const juce::String& parameterText)
{
    const auto text = parameterText.trim();
    const auto kiloHertz = text.containsIgnoreCase ("khz");
    const auto digits = text.retainCharacters ("+-.0123456789");

    if (digits.isNotEmpty() && digits != "." && digits != "-" && digits != "+")
    {
        const auto value = digits.getDoubleValue();
        const auto nearlyWhole = std::abs (value - std::round (value)) <= 0.05;
        auto legend =
            std::abs (value) >= 10.0 || nearlyWhole ? juce::String (juce::roundToInt (value)) : juce::String (value, 1);
        if (value > 0.0 && digits.startsWithChar ('+'))
            legend = "+" + legend;
        if (kiloHertz)
            legend << "k";
        return legend;
    }

    return text.upToFirstOccurrenceOf (" ", false, false).substring (0, 4).toUpperCase();
}

float HxKnob::pointerAngle (float shownPosition, float targetPosition) noexcept
{
    if (shownPosition < 0.0f && targetPosition < 0.0f)
        return sweepStart;

    const auto position = shownPosition < 0.0f ? targetPosition : shownPosition;
    return sweepStart + sweep * juce::jmin (1.0f, position);
}

//==============================================================================
float HxKnob::normalisedValue() const
{
    return juce::jlimit (0.0f, 1.0f, param.getNormalisableRange().convertTo0to1 ((float) slider->getValue()));
}

void HxKnob::startAnimating()
{
    startTimer (timerIntervalMs);
}

void HxKnob::timerCallback()
{
    const auto dPos = targetPos - shownPos;
    if (std::abs (dPos) > 0.0005f)
        shownPos += 0.45f * dPos;
    else
        shownPos = targetPos;

    const auto hoverTarget = dragging || slider->isMouseOver() ? 1.0f : 0.0f;
    const auto dHover = std::abs (hover - hoverTarget);
    if (dHover > 0.01f)
        hover += 0.25f * (hoverTarget - hover);
    else
        hover = hoverTarget;

    repaint();

    if (readoutFrames > 0)
    {
        --readoutFrames;
        return;
    }

    if (! dragging && dHover <= 0.01f && std::abs (dPos) <= 0.0005f)
        stopTimer();
}

bool HxKnob::isReadoutVisible() const
{
    return dragging || readoutFrames > 0 || (hover > 0.6f && slider->isMouseOver());
}

juce::String HxKnob::readoutText() const
{
    if (valueToText)
        return valueToText (targetPos);

    auto text = param.getText (juce::jlimit (0.0f, 1.0f, targetPos), 0);
    if (unit.isNotEmpty() && ! text.containsIgnoreCase (unit))
        text << " " << unit;
    return text;
}

const juce::StringArray& HxKnob::getLegends()
{
    auto& c = legendCache;
    if (c.valid && c.diameter == diameter && c.numLabels == numLabels && c.autoLabels == autoLabels &&
        c.hasFormatter == (valueToText != nullptr) && c.labels == labels)
        return c.texts;

    c = { true, diameter, numLabels, autoLabels, valueToText != nullptr, labels, {} };

    if (! autoLabels)
    {
        c.texts = labels;
        return c.texts;
    }

    const auto count = scaleMarksFor (diameter, autoLabels, numLabels, labels.size()).legends;
    for (int j = 0; j < count; ++j)
    {
        // A single legend stands straight up, over the middle of the sweep.
        const auto t = count > 1 ? (float) j / (float) (count - 1) : 0.5f;
        c.texts.add (legendFor (valueToText ? valueToText (t) : param.getText (t, 0)));
    }
    return c.texts;
}

void HxKnob::paint (juce::Graphics& g)
{
    const auto geometry = geometryFor (diameter, showScale);
    const auto enabled = isEnabled() ? 1.0f : 0.45f;
    const auto finish = RackPanel::nearestFinish (*this);
    const auto onLight = FinishTone::onLight (finish);
    const auto legendColour = useLabelColour ? labelColour : FinishTone::legend (finish);
    const auto titleColour = Hx::withAlphaFactor (legendColour, enabled);

    Paint::engrave (g, shownTitle, { 0.0f, 0.0f, (float) getWidth(), 15.0f }, titleColour, Fonts::engraved (11.0f),
                    juce::Justification::centred, onLight, 0.12f);

    if (showScale)
        KnobPainting::paintScale (g, geometry, scaleMarksFor (diameter, autoLabels, numLabels, labels.size()).ticks,
                                  getLegends(), legendColour, titleColour, onLight);

    KnobPainting::paintBody (
        g, { body, geometry.centre, geometry.radius, pointerAngle (shownPos, targetPos), enabled, cap, finish.accent });

    if (hover > 0.01f)
        KnobPainting::paintHalo (g, geometry.centre, geometry.radius, hover, onLight);

    if (isReadoutVisible())
        KnobPainting::paintReadout (g, readoutText(), geometry.centre, geometry.radius, getWidth());
}
