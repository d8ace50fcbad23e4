#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// One mark of the printed VU scale, which also drives the level-to-needle mapping.
struct VuMark
{
    float db;
    float position; // 0 at the -20 mark, 1 at the +3 mark
    bool major;
    const char* legend; // nullptr for none
};

inline constexpr std::array<VuMark, 11> kVuMarks { {
    { -20.0f, 0.00f, true, "20" },
    { -10.0f, 0.20f, true, "10" },
    { -7.0f, 0.32f, true, "7" },
    { -5.0f, 0.43f, true, "5" },
    { -3.0f, 0.55f, true, "3" },
    { -2.0f, 0.62f, false, nullptr },
    { -1.0f, 0.69f, false, nullptr },
    { 0.0f, 0.77f, true, "0" },
    { 1.0f, 0.85f, false, nullptr },
    { 2.0f, 0.93f, false, nullptr },
    { 3.0f, 1.00f, true, "+3" },
} };

// An analogue moving-needle VU meter: bezel with screws, backlit cream dial with a -20 to +3 scale,
// needle, pivot housing, glass and an engraved caption strip. The face is cached as an image; only
// the needle and its housing are drawn live. The owner feeds levels in dB; the needle follows on a
// 16 ms ballistics timer that stops once it has arrived.
class VuMeter
    : public juce::Component
    , public juce::Timer
{
public:
    // Where the parts go, in the meter's pixels.
    struct Geometry
    {
        float captionHeight = 0.0f; // 14 with a caption, else 0
        juce::Rectangle<float> bezel;
        float margin = 0.0f; // bezel border around the dial window
        juce::Rectangle<float> window;
        juce::Point<float> pivot; // below the window
        float scaleRadius = 0.0f;

        // A window under 10 pixels either way draws nothing at all.
        bool isDrawable() const noexcept { return window.getWidth() >= 10.0f && window.getHeight() >= 10.0f; }
        // Legends need a window at least 36 pixels high.
        bool hasLegends() const noexcept { return window.getHeight() >= 36.0f; }
    };

    static constexpr int timerIntervalMs = 16;

    VuMeter();
    ~VuMeter() override;

    // The level to show, in dB; starts the needle moving.
    void setDb (float db);

    void setCaption (const juce::String& text);   // engraved under the meter; empty removes the strip
    void setFaceLabel (const juce::String& text); // printed large on the dial

    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getFaceLabel() const noexcept { return faceLabel; }
    float getNeedlePosition() const noexcept { return needlePos; }
    float getTargetPosition() const noexcept { return targetPos; }
    const Geometry& getGeometry() const noexcept { return geometry; }

    // One ballistics step; the timer calls it every 16 ms until the needle has arrived.
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Scale position of a level: piecewise linear through kVuMarks, sinking to -0.05 below -20 dB
    // (reached at -40 dB) and stopping at 1 from +3 dB up.
    static float positionForDb (float db) noexcept;

    // Screen angle (radians from the positive x axis, y down) of a scale position: the scale spans
    // 40 degrees either side of straight up.
    static float screenAngle (float position) noexcept;

    static Geometry geometryFor (float width, float height, bool hasCaption) noexcept;

    bool reversed = false; // mirror the scale

    juce::Image cache;       // the rendered face; null means "render on the next paint"
    float cacheScale = 0.0f; // pixel density `cache` was rendered at

private:
    void updateGeometry();
    void dropFace();
    void paintFace (juce::Graphics& g) const;
    void paintNeedle (juce::Graphics& g) const;

    float needlePos = 0.0f;
    float targetPos = 0.0f;
    juce::String caption;
    juce::String faceLabel { "VU" };
    Geometry geometry;
    juce::Path windowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};
