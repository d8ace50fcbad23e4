#pragma once

#include "HxValueField.h"
#include "ValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The rack's rotary control for one continuous parameter. It draws everything itself (engraved
// title, printed scale with legends, one of several knob bodies, a hover halo and a value read-out
// bubble) and leaves the mouse and the keyboard to an invisible juce::Slider bound to the parameter,
// so user gestures, host automation and restored state all arrive the same way. The drawn pointer
// eases towards the parameter on a 16 ms timer that stops as soon as pointer, halo and read-out have
// settled.
//
// Keyboard: the slider takes focus from Tab (never from a click); the arrow keys step (Shift for
// fine steps), Page Up and Page Down take big steps (ten steps' worth), Home and End go to the ends,
// and Return opens a field to type an exact value in (so does a right-click). Every one of these is a
// complete gesture.
//
// When something other than the parameter decides what is in effect, the owner can show that value
// as a second indicator in the applied colour (an arc round the skirt and a mark across the scale);
// the pointer keeps showing the parameter.
//
// Geometry is in the knob's own pixels (the faceplate's design pixels). Legend and accent colours
// come from the nearest RackPanel's finish.
class HxKnob
    : public juce::Component
    , public juce::Timer
    , public juce::SettableTooltipClient
{
public:
    // The physical look. silver2 and steel2 draw exactly like silver and steel.
    enum class Body
    {
        steel = 0, // light steel skirt, black cap, white pointer with an accent dot
        silver,    // pale silver skirt, dished silver face, dark pointer
        capDark,   // dark fluted skirt with a white index line, coloured cap
        silver2,
        steel2,
        capLight // as capDark on a light grey skirt with black flutes and index
    };

    // The invisible interaction surface: a rotary slider that paints nothing and tells its knob when
    // the mouse comes, goes, double-clicks or scrolls.
    class KnobSlider : public juce::Slider
    {
    public:
        explicit KnobSlider (HxKnob& owner);
        ~KnobSlider() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        void paint (juce::Graphics&) override {}

        // The knob's tooltip, notes included, so the tip shows over the hit area too.
        juce::String getTooltip() override;

        // Accessibility clients see a slider with the knob's title, its value with the unit, the
        // tooltip as help; text they set follows the typed-entry rules.
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        HxKnob& owner;
    };

    // Where everything goes for a body `diameter` across.
    struct Geometry
    {
        float radius = 0.0f;      // of the body
        float fontSize = 0.0f;    // of the scale legends
        float legendBand = 0.0f;  // room reserved around the scale for the legends
        float scaleRadius = 0.0f; // where the ticks end
        int width = 0, height = 0;
        juce::Point<float> centre;
    };

    // How many legends and tick lines the scale has.
    struct ScaleMarks
    {
        int legends = 0;
        int ticks = 0;
    };

    static constexpr int timerIntervalMs = 16;
    static constexpr float sweepStart = 1.25f * juce::MathConstants<float>::pi; // seven-thirty
    static constexpr float sweep = 1.5f * juce::MathConstants<float>::pi;       // to four-thirty
    // How long the read-out stays after any change of value (a drag, the wheel, a key, a typed value,
    // a double-click, host automation), in timer ticks: about one second.
    static constexpr int readoutFramesAfterChange = 60;
    static constexpr float minimumLegendSize = 9.5f; // scale legends stay readable at 1x
    static constexpr float readoutFontSize = 10.5f;

    HxKnob (juce::RangedAudioParameter& parameter, juce::String title, Body body, juce::String unit);
    ~HxKnob() override;

    void setCap (juce::Colour newCap);

    // Sets the body diameter and centres the knob, sized for it, in `area`.
    void placeIn (juce::Rectangle<int> area, int diameter);

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // One animation step; the timer calls it every 16 ms while something moves.
    void timerCallback() override;

    static Geometry geometryFor (int diameter, bool showScale) noexcept;

    // Where the value field sits (over the read-out's place) in a knob of this geometry.
    static juce::Rectangle<int> entryBoundsFor (const Geometry& geometry) noexcept;
    static ScaleMarks scaleMarksFor (int diameter, bool autoLabels, int numLabels, int givenLabels) noexcept;

    // Turns a parameter text into a short scale legend: numbers lose their unit and superfluous
    // decimals ("-12.0 dB" is -12, "2.50 kHz" is 2.5k), words keep their first four letters in
    // capitals ("Bypass" is BYPA).
    static juce::String legendFor (const juce::String& parameterText);

    // The pointer angle (JUCE angles: 0 at twelve o'clock, clockwise) for the drawn and target
    // positions; negative positions mean "not known yet".
    static float pointerAngle (float shownPosition, float targetPosition) noexcept;

    float getShownPosition() const noexcept { return shownPos; }
    float getTargetPosition() const noexcept { return targetPos; }
    float getHover() const noexcept { return hover; }
    bool isDragging() const noexcept { return dragging; }
    int getReadoutFrames() const noexcept { return readoutFrames; }
    bool isReadoutVisible() const;
    juce::String readoutText() const;

    // The parameter's text for a normalised position, signed when `signedValues` is set, with the
    // unit (unless valueToText speaks for itself).
    juce::String valueText (float normalisedPosition) const;
    // The range as the refusal of a typed value states it: "-12 to +12 dB".
    juce::String rangeText() const;

    // The normalised position of a plain value of the parameter, within 0...1.
    float positionFor (float plainValue) const;

    // The value in effect when it is not the parameter's, as a normalised position; negative for none.
    void setAppliedPosition (float normalisedPosition);
    float getAppliedPosition() const noexcept { return appliedPos; }

    // A line the owner adds to the tooltip (say, why the knob has no effect now); empty for none.
    void setNote (const juce::String& newNote);
    const juce::String& getNote() const noexcept { return note; }
    juce::String getTooltip() override;

    // Typed entry. openEntry shows the field with the current value selected (an enabled knob
    // only); commitEntry reads it: accepted and clamped values are set as one gesture and close the
    // field (a clamped one says "min" or "max" in the read-out), refused text keeps the field open
    // showing the range, and an empty field closes it. cancelEntry closes it unchanged.
    void openEntry();
    ValueEntry::Outcome commitEntry();
    void cancelEntry();
    bool isEntryOpen() const noexcept;
    HxValueField* getEntry() noexcept { return entry.get(); }

    // Sets a plain value (within the range) as one complete gesture, and shows the read-out; a value
    // that changes nothing makes no gesture.
    void setValueAsGesture (double plainValue);
    const juce::NormalisableRange<float>& getRange() const { return param.getNormalisableRange(); }
    const juce::String& getUnit() const noexcept { return unit; }

    // One key step from the current value (fine: the fine step), as a complete gesture.
    void step (int direction, bool fine);
    // The steps in plain units: `stepSize` when set, else a hundredth of the range; `fineStepSize`
    // when set, else the parameter's own interval (or a thousandth of the range).
    double coarseStep() const;
    double fineStep() const;

    // The scale legends for the current settings: from the parameter (or valueToText) by the legend
    // rule when autoLabels is set, else `labels`.
    const juce::StringArray& getLegends();

    int getDiameter() const noexcept { return diameter; }
    juce::Colour getCap() const noexcept { return cap; }
    KnobSlider& getSlider() noexcept { return *slider; }

    // Settings the owner may assign after construction, then call placeIn() or repaint().
    int numLabels = 6;
    juce::Colour labelColour;    // used only when useLabelColour is set
    bool useLabelColour = false; // otherwise the legend colour comes from the finish
    bool showScale = true;       // ticks and legends, and the room for them
    bool autoLabels = true;      // legends from the parameter; otherwise `labels` as given
    juce::StringArray labels;    // legends when autoLabels is off
    std::function<juce::String (float normalisedPosition)> valueToText; // replaces the parameter's text
    bool signedValues = false;                 // read-outs and legends put a '+' on positive values
    float markPosition = -1.0f;                // a normalised position marked on the scale (0 dB); negative: none
    double stepSize = 0.0;                     // key steps in plain units; 0: a hundredth of the range
    double fineStepSize = 0.0;                 // with Shift; 0: the parameter's interval
    juce::Colour appliedColour { 0xfff0a12a }; // the second indicator

private:
    friend class KnobSlider;

    float normalisedValue() const;
    void startAnimating();
    void showReadoutAfterChange();
    bool handleKey (const juce::KeyPress& key);

    juce::RangedAudioParameter& param;
    juce::String title, unit;
    Body body;
    juce::String shownTitle; // upper-cased once, after repairing its encoding
    juce::Colour cap;
    int diameter = 60;

    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    float shownPos = -1.0f; // below 0 until the first value arrives
    float targetPos = 0.0f;
    float hover = 0.0f;
    bool dragging = false;
    int readoutFrames = 0;
    bool attached = false; // after the attachment's first value: later changes show the read-out
    float appliedPos = -1.0f;
    juce::String note;
    juce::String readoutSuffix;          // "min" or "max" after a clamped typed value, while the read-out shows
    std::unique_ptr<HxValueField> entry; // made on first use, then kept

    // The legend texts and the settings they were made for; rebuilt when those change (placeIn
    // and resized always rebuild them, so a new valueToText shows after either).
    struct LegendCache
    {
        bool valid = false;
        int diameter = 0, numLabels = 0;
        bool autoLabels = true, hasFormatter = false;
        juce::StringArray labels, texts;
    };
    LegendCache legendCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxKnob)
};
