#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The faceplate of a rack unit: dark brushed plate, rack ears (or wooden cheeks), the engraved title
// strip and the module plates ("sections") the widgets sit on. It is the parent of every widget and
// paints through paintCached, so between changes each paint is one image draw.
//
// Owner contract: after changing anything that affects the picture (texts, finish, sections) set
// `cache` to a null image and call repaint(); the panel does not watch its members.
class RackPanel : public juce::Component
{
public:
    // A module plate: raised (or recessed when the finish's useAlt is set), in panel coordinates.
    struct Section
    {
        juce::Rectangle<int> area;
        juce::String heading; // engraved at the plate's top left; empty for none
        bool screws = false;  // four corner screws, and a wider heading inset
    };

    // Where the panel's parts go; plain arithmetic on the size and finish.
    struct Layout
    {
        float earWidth = 0.0f;       // 22 for wooden cheeks, 30 for rack ears
        juce::Rectangle<float> body; // the plate between the two sides
        float titleHeight = 0.0f;    // height of the title strip, at most 40
        float titleSpace = 0.0f;     // width the title and subtitle may use together
        float titleX = 0.0f;         // left edge of the title
    };

    // Takes the title and subtitle through cleanTitle; the right ear reads the upper-case title
    // followed by the product version.
    RackPanel (const juce::String& title, const juce::String& subtitle, const Hx::Finish& finish);
    ~RackPanel() override;

    void paint (juce::Graphics& g) override;

    static Layout layoutFor (float width, float height, const Hx::Finish& finish);

    // The finish of the nearest RackPanel among `component`'s ancestors, or a default-constructed
    // finish when it has none: what a widget reads to pick its legend colours.
    static Hx::Finish nearestFinish (const juce::Component& component);

    juce::String title;
    juce::String subtitle;
    juce::String brand { "HALVEX" }; // left ear
    juce::String earTitle;           // right ear
    Hx::Finish finish;
    juce::Array<Section> sections; // drawn in order

    juce::Image cache;       // the rendered picture; null means "render on the next paint"
    float cacheScale = 0.0f; // pixel density `cache` was rendered at

private:
    void paintFaceplate (juce::Graphics& g) const;
    void paintTitleStrip (juce::Graphics& g, const Layout& layout, bool lightPlate) const;
    void paintSection (juce::Graphics& g, const Section& section, bool lightPlate) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanel)
};

// Undoes letter-spacing: a text of more than three space-separated tokens, all or all but one of
// them a single character ("O R V A N E"), comes back with its spaces removed; any other text comes
// back unchanged.
juce::String cleanTitle (const juce::String& text);
