#pragma once

#include "HoverTooltips.h"
#include "RefreshPacer.h"
#include "gui/theme/HxLookAndFeel.h"
#include "gui/theme/RackPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The base of a rack-style plug-in editor. It owns what no widget should own itself (the
// look-and-feel, the faceplate every widget sits on, the tooltip window, there while the mouse is
// used over the editor: HoverTooltips), calls tick() every 33 ms while what it shows changes (on
// screen, at the display's vertical blanks that come closest, so the refresh wakes nothing the
// display does not wake anyway) and four times a second once nothing does (RefreshPacer), and
// magnifies the faceplate as a unit: the subclass lays its widgets out once in design pixels inside
// `panel`, and a larger window only scales the panel (up to 1.5).
//
// A subclass builds its widgets, adds them to `panel`, and calls setDesignSize() as the last step of
// its constructor. Its resized() calls HxEditorBase::resized() first, then places widgets in design
// pixels.
//
// The editor is the keyboard's focus container: it takes the focus itself when its window does (so
// no control lights up unasked), and Tab from there enters its controls, first or (Shift) last, in
// their focus order; Tab then cycles among them.
class HxEditorBase
    : public juce::AudioProcessorEditor
    , public juce::Timer
{
public:
    static constexpr int tickIntervalMs = 33;
    static constexpr float maxScale = 1.5f;

    HxEditorBase (juce::AudioProcessor& processorToEdit, const juce::String& title, const juce::String& subtitle,
                  const Hx::Finish& finish);
    ~HxEditorBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Periodic refresh, on the message thread. Returns whether what it shows changed or is still
    // changing (half a second of false lets the refresh rest); the base shows nothing.
    virtual bool tick() { return false; }

    void timerCallback() override;

    // The controls Tab visits, in order (those that want the focus and are enabled and visible).
    std::vector<juce::Component*> focusOrder();

    // Fixes the faceplate's size in design pixels, makes the window resizable between that size and
    // 1.5 times it in the same proportion, and opens it at the design size.
    void setDesignSize (int width, int height);

    // The magnification of the panel for a window `width` wide: the width ratio, kept within
    // minScale and 1.5. The height follows through the fixed aspect ratio.
    static float scaleFor (float width, int designWidth, float minScale) noexcept;

    float getScale() const noexcept { return scale; }
    int getDesignWidth() const noexcept { return designWidth; }
    int getDesignHeight() const noexcept { return designHeight; }
    RackPanel& getPanel() noexcept { return panel; }
    RefreshPacer& getPacer() noexcept { return pacer; }
    HoverTooltips& getTooltips() noexcept { return tooltips; }

protected:
    HxLookAndFeel lookAndFeel;
    RackPanel panel;
    HoverTooltips tooltips { *this };

private:
    int designWidth = 0, designHeight = 0; // 0: not set yet
    float scale = 1.0f;
    float minScale = 1.0f; // the window never gets smaller than the design size

    // Runs tick(): on screen on the display's refresh instead of a timer of its own, and slowly
    // while nothing changes. Each run also lets the tooltip window go once the mouse is done.
    RefreshPacer pacer { *this, *this, tickIntervalMs,
                         [this]
                         {
                             tooltips.look();
                             return tick();
                         } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxEditorBase)
};
