#include "HxEditorBase.h"

HxEditorBase::HxEditorBase (juce::AudioProcessor& processorToEdit, const juce::String& title,
                            const juce::String& subtitle, const Hx::Finish& finish)
    : juce::AudioProcessorEditor (processorToEdit)
    , panel (title, subtitle, finish)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    addAndMakeVisible (panel);
    startTimer (tickIntervalMs);
}

HxEditorBase::~HxEditorBase()
{
    stopTimer();
    // No descendant may still point at the look-and-feel when the member goes.
    setLookAndFeel (nullptr);
}

void HxEditorBase::paint (juce::Graphics& g)
{
    // Shows only where the scaled panel does not reach.
    g.fillAll (Hx::Palette::ink);
}

float HxEditorBase::scaleFor (float width, int designWidthToUse, float minimumScale) noexcept
{
    const auto ratio = width / (float) designWidthToUse;
    return ratio < minimumScale ? minimumScale : juce::jmin (maxScale, ratio);
}

void HxEditorBase::resized()
{
    if (designWidth <= 0 || designHeight <= 0)
        return;

    scale = scaleFor ((float) getWidth(), designWidth, minScale);

    // Bounds are given in unscaled parent coordinates, so the old transform goes first.
    panel.setTransform ({});
    panel.setBounds (0, 0, designWidth, designHeight);
    panel.setTransform (juce::AffineTransform::scale (scale));
}

void HxEditorBase::timerCallback()
{
    tick();
}

void HxEditorBase::setDesignSize (int width, int height)
{
    designWidth = width;
    designHeight = height;

    setResizable (true, true);
    setResizeLimits (juce::roundToInt (minScale * (float) width), juce::roundToInt (minScale * (float) height),
                     juce::roundToInt (maxScale * (float) width), juce::roundToInt (maxScale * (float) height));

    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) width / (double) height);

    setSize (width, height);
}
