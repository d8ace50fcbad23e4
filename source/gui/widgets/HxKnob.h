#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The rack's rotary control for one continuous parameter. It draws everything itself (engraved
// title, printed scale with legends, one of several knob bodies, a hover halo and a value read-out
// bubble) and leaves the mouse to an invisible juce::Slider bound to the parameter, so user gestures,
// host automation and restored state all arrive the same way. The drawn pointer eases towards the
// parameter on a 16 ms timer that stops as soon as pointer, halo and read-out have settled.
//
// Geometry is in the knob's own pixels (the faceplate's design pixels). Legend and accent colours
// come from the nearest RackPanel's finish.
class HxKnob
    : public juce::Component
    , public juce::Timer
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
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override {}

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
    static constexpr int readoutFramesAfterDrag = 24;
    static constexpr int readoutFramesAfterClick = 45; // double-click and scroll wheel

    HxKnob (juce::RangedAudioParameter& parameter, juce::String title, Body body, juce::String unit);
    ~HxKnob() override;

    void setCap (juce::Colour newCap);

    // Sets the body diameter and centres the knob, sized for it, in `area`.
    void placeIn (juce::Rectangle<int> area, int diameter);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One animation step; the timer calls it every 16 ms while something moves.
    void timerCallback() override;

    static Geometry geometryFor (int diameter, bool showScale) noexcept;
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

private:
    friend class KnobSlider;

    float normalisedValue() const;
    void startAnimating();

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
