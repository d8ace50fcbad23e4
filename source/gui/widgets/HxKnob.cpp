/*
 * Draws and drives a rotary knob whose mouse, wheel, keyboard and focus events all land on an
 * invisible juce::Slider. The slider forwards them to the knob, and a SliderParameterAttachment
 * ties it to the parameter. Every value change, from any source, goes through the slider's
 * onValueChange, which sets the target position; a 16 ms timer then eases the drawn pointer and
 * the hover halo towards their targets and counts down the read-out. Key steps and typed values go
 * through setValueAsGesture, so each becomes one host gesture. Layout and painting recompute
 * geometryFor(diameter, showScale) each time rather than storing it.
 */
#include "HxKnob.h"

#include "FinishTone.h"
#include "KnobAccessibility.h"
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
    // The halo's target is read from isMouseOver() in timerCallback, so starting the timer is all
    // that entering or leaving needs.
    owner.startAnimating();
}

void HxKnob::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    owner.startAnimating();
}

void HxKnob::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // A right-click types a value instead of turning the knob.
    if (e.mods.isPopupMenu())
    {
        // Returning before the base handler means a right-click neither starts a drag nor moves
        // the value.
        owner.openEntry();
        return;
    }
    juce::Slider::mouseDown (e);
}

void HxKnob::KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The slider resets to the default only when enabled; the read-out shows either way, so a
    // disabled knob still tells its value.
    juce::Slider::mouseDoubleClick (e);
    owner.showReadoutAfterChange();
}

void HxKnob::KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
    // The read-out shows even when the wheel is already at an end and the value stays put; a value
    // that does move also resets the count through onValueChange.
    owner.showReadoutAfterChange();
}

bool HxKnob::KnobSlider::keyPressed (const juce::KeyPress& key)
{
    // juce::Slider's own key handling never runs; keys that handleKey leaves (returning false) go
    // on to the parent components and the host.
    return owner.handleKey (key);
}

void HxKnob::KnobSlider::focusGained (FocusChangeType)
{
    // The timer's ticks repaint, which draws or removes the focus ring and the read-out that
    // keyboard focus keeps visible.
    owner.startAnimating();
}

void HxKnob::KnobSlider::focusLost (FocusChangeType)
{
    owner.startAnimating();
}

juce::String HxKnob::KnobSlider::getTooltip()
{
    return owner.getTooltip();
}

std::unique_ptr<juce::AccessibilityHandler> HxKnob::KnobSlider::createAccessibilityHandler()
{
    // The handler is built on the slider, which Tab focuses, with the owning knob supplying title,
    // value text and tooltip.
    return KnobAccessibility::create (*this, owner);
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
    // The stop-at-end flag keeps a drag from wrapping round from one end of the sweep to the
    // other.
    slider->setRotaryParameters (sweepStart, sweepStart + sweep, true);
    slider->setScrollWheelEnabled (true);
    // In the non-velocity mode, 200 pixels of drag cover the whole range.
    slider->setMouseDragSensitivity (200);
    slider->setVelocityBasedMode (false);
    // Focus comes from the keyboard only: a click must not take the host's keys away.
    slider->setWantsKeyboardFocus (true);
    slider->setMouseClickGrabsKeyboardFocus (false);
    slider->setOpaque (false);
    addAndMakeVisible (*slider);
    slider->setTitle (title);

    slider->onValueChange = [this]
    {
        targetPos = normalisedValue();
        if (shownPos < 0.0f)
            shownPos = targetPos; // nothing to ease from yet
        // False while the attachment's constructor pushes the initial value, so opening the editor
        // shows no read-out bubble.
        if (attached)
        {
            readoutSuffix.clear(); // a typed value's "min" or "max" says nothing about a new value
            showReadoutAfterChange();
        }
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
        showReadoutAfterChange();
    };

    // Takes the parameter's range, text conversion and default (for double-click), and pushes the
    // current value.
    attachment = std::make_unique<juce::SliderParameterAttachment> (param, *slider, nullptr);
    // Set only after the first value is in, so later changes (automation included) show the
    // read-out.
    attached = true;

    // Sets both positions directly, whether or not the initial push reached onValueChange, so the
    // pointer starts on the value instead of easing in from the sweep's start.
    targetPos = shownPos = normalisedValue();

    const auto geometry = geometryFor (diameter, showScale);
    setSize (geometry.width, geometry.height);
}

HxKnob::~HxKnob()
{
    // No animation tick runs once destruction has begun.
    stopTimer();
    entry.reset();
    attachment.reset(); // it refers to the slider
}

std::unique_ptr<juce::AccessibilityHandler> HxKnob::createAccessibilityHandler()
{
    // The slider speaks for the knob: one element with the title, the value and the tooltip.
    return createIgnoredAccessibilityHandler (*this);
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
    // Centres by integer halves: a 123-wide knob in a 100-wide area at x 0 lands at x = 50 - 61 =
    // -11.
    setBounds (area.getX() + area.getWidth() / 2 - geometry.width / 2,
               area.getY() + area.getHeight() / 2 - geometry.height / 2, geometry.width, geometry.height);
    // Called explicitly because setBounds calls resized() only on a size change, while the hit
    // area, the field and the legend cache depend on the diameter.
    resized();
}

void HxKnob::resized()
{
    const auto geometry = geometryFor (diameter, showScale);
    // The hit area is a square 12 % wider than the body: 67 pixels for a diameter of 60.
    const auto side = 1.12f * (float) diameter;
    slider->setBounds (juce::roundToInt (geometry.centre.x - side / 2.0f),
                       juce::roundToInt (geometry.centre.y - side / 2.0f), juce::roundToInt (side),
                       juce::roundToInt (side));
    if (entry != nullptr)
        entry->setBounds (entryBoundsFor (geometry));
    // Rebuilds the legends on the next paint, which is how a newly assigned valueToText gets
    // shown.
    legendCache.valid = false;
}

//==============================================================================
HxKnob::Geometry HxKnob::geometryFor (int diameterToUse, bool withScale) noexcept
{
    // For diameter 60 with the scale: radius 30, font 9.5 (0.13 × 60 = 7.8, raised to the
    // minimum), legend band 16.6, scale radius 37.2, width 123, height 125 and centre (61.5,
    // 69.8). Without the scale the band shrinks to 2 pixels.
    Geometry g;
    const auto d = (float) diameterToUse;
    g.radius = d / 2.0f;
    g.fontSize = juce::jlimit (minimumLegendSize, 10.5f, 0.13f * d);
    g.legendBand = withScale ? 1.75f * g.fontSize : 2.0f;
    g.scaleRadius = 1.24f * g.radius;
    // The extra 1.6 font sizes of width leave room for legends that stick out sideways at the ends
    // of the sweep.
    g.width = juce::roundToInt (2.0f * (g.scaleRadius + g.legendBand) + 1.6f * g.fontSize);
    g.height = juce::roundToInt (2.0f * (g.scaleRadius + g.legendBand)) + 17;
    // A 15-pixel title strip sits above the scale.
    g.centre = { (float) g.width / 2.0f, 16.0f + g.legendBand + g.scaleRadius };
    return g;
}

juce::Rectangle<int> HxKnob::entryBoundsFor (const Geometry& geometry) noexcept
{
    // At most 72 wide, with 2 pixels to spare on each side of a narrow knob; the field is 19 high
    // and centred 6 pixels above the body's top edge (y 34 for diameter 60).
    const auto width = juce::jmin (geometry.width - 4, 72);
    return juce::Rectangle<int> (width, 19).withCentre (
        { juce::roundToInt (geometry.centre.x), juce::roundToInt (geometry.centre.y - geometry.radius - 6.0f) });
}

HxKnob::ScaleMarks HxKnob::scaleMarksFor (int diameterToUse, bool automatic, int labelCount, int givenLabels) noexcept
{
    ScaleMarks marks;
    int majorTicks = labelCount;

    // Only automatic legends shrink on small knobs; given labels are kept at any size.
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

    // One minor tick between each pair of major ones: 6 majors make 11 lines, the small-knob case
    // 9, and never fewer than 3. Without autoLabels, numLabels still decides the ticks.
    marks.ticks = 2 * juce::jmax (2, majorTicks) - 1;
    return marks;
}

juce::String HxKnob::legendFor (const juce::String& parameterText)
{
    const auto text = parameterText.trim();
    const auto kiloHertz = text.containsIgnoreCase ("khz");
    const auto digits = text.retainCharacters ("+-.0123456789");

    // Guards against texts whose only kept characters are a lone sign or point, which would parse
    // as 0.
    if (digits.isNotEmpty() && digits != "." && digits != "-" && digits != "+")
    {
        const auto value = digits.getDoubleValue();
        const auto nearlyWhole = std::abs (value - std::round (value)) <= 0.05;
        auto legend =
            std::abs (value) >= 10.0 || nearlyWhole ? juce::String (juce::roundToInt (value)) : juce::String (value, 1);
        // A plus sign is kept only if the parameter's text had one: "+6.0 dB" gives +6.
        if (value > 0.0 && digits.startsWithChar ('+'))
            legend = "+" + legend;
        if (kiloHertz)
            legend << "k";
        return legend;
    }

    // Texts without digits keep the first four letters of their first word, in capitals.
    return text.upToFirstOccurrenceOf (" ", false, false).substring (0, 4).toUpperCase();
}

float HxKnob::pointerAngle (float shownPosition, float targetPosition) noexcept
{
    // With nothing known the pointer rests at the start of the sweep.
    if (shownPosition < 0.0f && targetPosition < 0.0f)
        return sweepStart;

    const auto position = shownPosition < 0.0f ? targetPosition : shownPosition;
    // Positions above 1 stop at the end; 0.5 gives 1.25π + 0.75π = 2π, twelve o'clock.
    return sweepStart + sweep * juce::jmin (1.0f, position);
}

//==============================================================================
float HxKnob::normalisedValue() const
{
    return juce::jlimit (0.0f, 1.0f, param.getNormalisableRange().convertTo0to1 ((float) slider->getValue()));
}

void HxKnob::startAnimating()
{
    // Calling it on a running timer only restarts the 16 ms countdown.
    startTimer (timerIntervalMs);
}

void HxKnob::showReadoutAfterChange()
{
    readoutFrames = readoutFramesAfterChange;
    startAnimating();
}

void HxKnob::timerCallback()
{
    const auto dPos = targetPos - shownPos;
    // Covers 45 % of the remaining gap each tick: a jump of half the sweep settles in about 12
    // ticks, roughly 190 ms.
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

    // While read-out frames remain, the timer keeps running even if everything has settled, so the
    // bubble stays about a second.
    if (readoutFrames > 0)
    {
        if (--readoutFrames == 0)
            readoutSuffix.clear();
        return;
    }

    // Stops only when nothing is dragged and both pointer and halo were already settled at the
    // start of this tick.
    if (! dragging && dHover <= 0.01f && std::abs (dPos) <= 0.0005f)
        stopTimer();
}

bool HxKnob::isReadoutVisible() const
{
    if (isEntryOpen())
        return false;
    // Past 0.6 the hover has eased for four ticks (about 64 ms), so a passing mouse shows no
    // bubble. The isMouseOver check hides it at once when the mouse leaves.
    return dragging || readoutFrames > 0 || (hover > 0.6f && slider->isMouseOver()) || slider->hasKeyboardFocus (false);
}

juce::String HxKnob::readoutText() const
{
    // Reads the target, not the drawn position, so the bubble shows the final value while the
    // pointer is still easing.
    auto text = valueText (targetPos);
    if (readoutSuffix.isNotEmpty())
        text << " " << readoutSuffix;
    return text;
}

juce::String HxKnob::valueText (float position) const
{
    // A valueToText formatter replaces the sign and unit handling below as well.
    if (valueToText)
        return valueToText (position);

    const auto p = juce::jlimit (0.0f, 1.0f, position);
    auto text = param.getText (p, 0);
    if (signedValues && param.convertFrom0to1 (p) > 0.0f && ! text.startsWithChar ('+'))
        text = "+" + text;
    // The unit is added only when the parameter's text lacks it, compared without case, so "3.0
    // dB" never becomes "3.0 dB dB".
    if (unit.isNotEmpty() && ! text.containsIgnoreCase (unit))
        text << " " << unit;
    return text;
}

juce::String HxKnob::rangeText() const
{
    // legendFor strips the unit from both ends, so it appears once, at the end: "-12 to +12 dB".
    auto text = legendFor (valueText (0.0f)) + " to " + legendFor (valueText (1.0f));
    if (unit.isNotEmpty())
        text << " " << unit;
    return text;
}

const juce::StringArray& HxKnob::getLegends()
{
    auto& c = legendCache;
    // Any change of diameter, label settings, given labels or whether a formatter is set
    // invalidates the cache; a different formatter of the same kind does not, which resized()
    // covers.
    if (c.valid && c.diameter == diameter && c.numLabels == numLabels && c.autoLabels == autoLabels &&
        c.hasFormatter == (valueToText != nullptr) && c.labels == labels)
        return c.texts;

    // Assigning the whole cache also empties the previous texts.
    c = { true, diameter, numLabels, autoLabels, valueToText != nullptr, labels, {} };

    if (! autoLabels)
    {
        c.texts = labels;
        return c.texts;
    }

    const auto count = scaleMarksFor (diameter, autoLabels, numLabels, labels.size()).legends;
    // A count of zero leaves the scale without legends.
    for (int j = 0; j < count; ++j)
    {
        // A single legend stands straight up, over the middle of the sweep.
        const auto t = count > 1 ? (float) j / (float) (count - 1) : 0.5f;
        c.texts.add (legendFor (valueText (t)));
    }
    return c.texts;
}

//==============================================================================
float HxKnob::positionFor (float plainValue) const
{
    return juce::jlimit (0.0f, 1.0f, param.convertTo0to1 (plainValue));
}

void HxKnob::setAppliedPosition (float position)
{
    // Every negative position collapses to -1 (none), and positions above 1 are clamped.
    const auto newPosition = position < 0.0f ? -1.0f : juce::jmin (1.0f, position);
    // Repaints only on a real change, so an owner may call this every frame.
    if (std::abs (newPosition - appliedPos) < 1.0e-5f)
        return;
    appliedPos = newPosition;
    repaint();
}

void HxKnob::setNote (const juce::String& newNote)
{
    note = newNote;
}

juce::String HxKnob::getTooltip()
{
    const auto own = SettableTooltipClient::getTooltip();
    if (note.isEmpty())
        return own;
    // The note goes on its own line below the tooltip, or stands alone when there is no tooltip.
    return own.isEmpty() ? note : own + "\n" + note;
}

//==============================================================================
double HxKnob::coarseStep() const
{
    const auto& range = param.getNormalisableRange();
    // For a range of -12 to 12, 0.24 per step when stepSize is unset.
    return stepSize > 0.0 ? stepSize : (double) (range.end - range.start) / 100.0;
}

double HxKnob::fineStep() const
{
    const auto& range = param.getNormalisableRange();
    if (fineStepSize > 0.0)
        return fineStepSize;
    // With no interval set, the same range gives 0.024 per fine step.
    return range.interval > 0.0f ? (double) range.interval : (double) (range.end - range.start) / 1000.0;
}

void HxKnob::setValueAsGesture (double plainValue)
{
    // The read-out shows even when nothing moves (a step at an end, the same value typed again).
    showReadoutAfterChange();
    // Compares the snapped value with the slider's, so a step that the interval rounds back to the
    // current value sends the host no empty gesture.
    if (param.getNormalisableRange().snapToLegalValue ((float) plainValue) == (float) slider->getValue())
        return;

    // The drag notification makes the attachment wrap the change in a gesture for the host.
    juce::Slider::ScopedDragNotification gesture (*slider);
    slider->setValue (plainValue, juce::sendNotificationSync);
}

void HxKnob::step (int direction, bool fine)
{
    const auto& range = param.getNormalisableRange();
    setValueAsGesture (
        ValueEntry::stepped (slider->getValue(), fine ? fineStep() : coarseStep(), direction, range.start, range.end));
}

bool HxKnob::handleKey (const juce::KeyPress& key)
{
    // Combinations with Command, Ctrl or Alt are the host's.
    const auto mods = key.getModifiers();
    // A disabled knob passes every key on, leaving them for the host.
    if (! isEnabled() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto& range = param.getNormalisableRange();
    const auto code = key.getKeyCode();
    const auto fine = mods.isShiftDown();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        step (1, fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        step (-1, fine);
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
        setValueAsGesture (ValueEntry::stepped (slider->getValue(), 10.0 * coarseStep(),
                                                code == juce::KeyPress::pageUpKey ? 1 : -1, range.start, range.end));
    else if (code == juce::KeyPress::homeKey)
        setValueAsGesture (range.start);
    else if (code == juce::KeyPress::endKey)
        setValueAsGesture (range.end);
    else if (code == juce::KeyPress::returnKey)
        openEntry();
    else
        return false;

    return true;
}

//==============================================================================
void HxKnob::openEntry()
{
    // A disabled knob opens no field, whether asked by Return, a right-click or an accessibility
    // client.
    if (! isEnabled())
        return;

    if (entry == nullptr)
    {
        entry = std::make_unique<HxValueField>();
        entry->setTitle (shownTitle);
        entry->setDescription ("Type a value, " + rangeText() + ", then Return");
        entry->onReturnKey = [this] { commitEntry(); };
        entry->onEscapeKey = [this] { cancelEntry(); };
        entry->onFocusLost = [this]
        {
            // Clicking elsewhere keeps a value that reads; anything else is dropped.
            if (isEntryOpen() && commitEntry() == ValueEntry::Outcome::refused)
                cancelEntry();
        };
        // Added hidden; open() shows it. It is then kept for later entries.
        addChildComponent (*entry);
    }

    // Drops the read-out, which would sit under the field.
    readoutFrames = 0;
    entry->open (entryBoundsFor (geometryFor (diameter, showScale)), valueText (targetPos));
    repaint();
}

bool HxKnob::isEntryOpen() const noexcept
{
    return entry != nullptr && entry->isOpen();
}

ValueEntry::Outcome HxKnob::commitEntry()
{
    if (! isEntryOpen())
        return ValueEntry::Outcome::empty;

    const auto& range = param.getNormalisableRange();
    const auto result = ValueEntry::parse (entry->getText(), range.start, range.end, unit);

    switch (result.outcome)
    {
        case ValueEntry::Outcome::refused:
            entry->showRefusal (rangeText());
            juce::AccessibilityHandler::postAnnouncement ("Not a value for " + title + ": enter " + rangeText(),
                                                          juce::AccessibilityHandler::AnnouncementPriority::medium);
            break;

        case ValueEntry::Outcome::empty:
            cancelEntry();
            break;

        case ValueEntry::Outcome::accepted:
        case ValueEntry::Outcome::clamped:
            // Closes the field first, since isReadoutVisible() stays false while the field is
            // open, and the new value's read-out should show.
            cancelEntry();
            setValueAsGesture (result.value);
            // A clamped value says which end it stopped at, for as long as the read-out shows.
            if (result.outcome == ValueEntry::Outcome::clamped)
                readoutSuffix = result.value <= (double) range.start ? "min" : "max";
            break;
    }
    return result.outcome;
}

void HxKnob::cancelEntry()
{
    if (! isEntryOpen())
        return;
    entry->close();
    repaint();
}

//==============================================================================
void HxKnob::paint (juce::Graphics& g)
{
    const auto geometry = geometryFor (diameter, showScale);
    // A disabled knob draws its title, scale and body at 45 % strength.
    const auto enabled = isEnabled() ? 1.0f : 0.45f;
    const auto finish = RackPanel::nearestFinish (*this);
    const auto onLight = FinishTone::onLight (finish);
    const auto legendColour = useLabelColour ? labelColour : FinishTone::legend (finish);
    const auto titleColour = Hx::withAlphaFactor (legendColour, enabled);

    Paint::engrave (g, shownTitle, { 0.0f, 0.0f, (float) getWidth(), 15.0f }, titleColour, Fonts::engraved (11.0f),
                    juce::Justification::centred, onLight, 0.12f);

    if (showScale)
    {
        KnobPainting::paintScale (g, geometry, scaleMarksFor (diameter, autoLabels, numLabels, labels.size()).ticks,
                                  getLegends(), legendColour, titleColour, onLight);
        if (markPosition >= 0.0f)
            KnobPainting::paintMark (g, geometry.centre, geometry.radius, pointerAngle (markPosition, markPosition),
                                     legendColour);
    }

    KnobPainting::paintBody (
        g, { body, geometry.centre, geometry.radius, pointerAngle (shownPos, targetPos), enabled, cap, finish.accent });

    // The value in effect keeps its full strength on a dimmed knob: it is what the user hears.
    if (appliedPos >= 0.0f)
        KnobPainting::paintApplied (g, geometry.centre, geometry.radius, pointerAngle (appliedPos, appliedPos),
                                    appliedColour);

    // Skips the halo once the eased hover has all but faded out.
    if (hover > 0.01f)
        KnobPainting::paintHalo (g, geometry.centre, geometry.radius, hover, onLight);

    if (slider->hasKeyboardFocus (false) || (isEntryOpen() && entry->hasKeyboardFocus (false)))
        Paint::focusRing (g, getLocalBounds().toFloat());

    // Painted last so the bubble lies over the pointer, the halo and the focus ring.
    if (isReadoutVisible())
        KnobPainting::paintReadout (g, readoutText(), geometry.centre, geometry.radius, getWidth());
}
