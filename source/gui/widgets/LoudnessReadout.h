#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <limits>

// A small recessed display of the output's loudness: three columns (short-term loudness, integrated
// loudness, true peak), each with its caption, its value in the numeric typeface, its unit and what
// it is measured against (the mode, its loudness target, its ceiling). The integrated loudness and
// the true peak reset on a click. Colours say how the values stand: the integrated loudness in green
// within 1 LU of the target, a true peak over the ceiling in amber and over 0 dBTP in red.
class LoudnessReadout
    : public juce::Component
    , public juce::TooltipClient
{
public:
    struct Reading
    {
        float shortTermLufs = -std::numeric_limits<float>::infinity();
        float integratedLufs = -std::numeric_limits<float>::infinity();
        float truePeakDb = -std::numeric_limits<float>::infinity();
        float targetLufs = -14.0f;
        float ceilingDb = -1.0f;
        juce::String modeName;

        bool operator== (const Reading&) const = default;
    };

    enum Column
    {
        shortTerm,
        integrated,
        truePeak,
        numColumns
    };

    enum class Tone
    {
        none, // nothing measured
        normal,
        onTarget,
        overCeiling,
        overFullScale
    };

    // Where a column's texts sit, in the read-out's own pixels.
    struct Cell
    {
        juce::Rectangle<int> area, caption, value, unit, reference;
    };
    using Layout = std::array<Cell, numColumns>;

    LoudnessReadout();
    ~LoudnessReadout() override;

    // Repaints only when what is shown changes.
    void setReading (const Reading& newReading);
    const Reading& getReading() const noexcept { return reading; }

    std::function<void()> onResetIntegrated, onResetTruePeak;

    // The texts a column shows, for `reading`.
    struct Texts
    {
        juce::String caption, value, unit, reference;
    };
    static Texts textsFor (Column column, const Reading& reading);
    static Tone toneFor (Column column, const Reading& reading);

    // A level with one decimal and a sign when above zero; "--.-" below -99.95 (nothing to read).
    static juce::String formatLevel (float value);

    // The reading in words, as an accessibility client reads it out.
    static juce::String spokenText (const Reading& reading);

    static Layout layoutFor (juce::Rectangle<int> bounds) noexcept;
    static juce::Font captionFont();
    static juce::Font valueFont();
    static juce::Font legendFont();
    static juce::Colour colourFor (Tone tone) noexcept;

    // The column under a point in the read-out's pixels, or numColumns.
    Column columnAt (juce::Point<int> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    // A read-only text to accessibility clients: its title, the reading as its value, the tooltip as help.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    static bool resettable (Column column) noexcept { return column == integrated || column == truePeak; }
    void setHovered (Column column);

    Reading reading;
    Column hovered = numColumns, pressed = numColumns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessReadout)
};
