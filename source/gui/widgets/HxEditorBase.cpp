#include "HxEditorBase.h"

HxEditorBase::HxEditorBase (juce::AudioProcessor& processorToEdit, const juce::String& title,
                            const juce::String& subtitle, const Hx::Finish& finish)
    : juce::AudioProcessorEditor (processorToEdit)
    , panel (title, subtitle, finish)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addAndMakeVisible (panel);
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

std::vector<juce::Component*> HxEditorBase::focusOrder()
{
    std::vector<juce::Component*> order;
    for (auto* c : juce::KeyboardFocusTraverser().getAllComponents (this))
        if (c->getWantsKeyboardFocus())
            order.push_back (c);
    return order;
}

bool HxEditorBase::keyPressed (const juce::KeyPress& key)
{
    // Only Tab and Shift+Tab, and only while the editor holds the focus itself: a control that has it
    // passes Tab on by the usual traversal.
    const auto mods = key.getModifiers().withoutMouseButtons();
    const auto shifted = mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    if (key.getKeyCode() != juce::KeyPress::tabKey || (mods != juce::ModifierKeys() && ! shifted) ||
        ! hasKeyboardFocus (false))
        return false;

    const auto order = focusOrder();
    if (order.empty())
        return false;

    (shifted ? order.back() : order.front())->grabKeyboardFocus();
    return true;
}

void HxEditorBase::timerCallback()
{
    pacer.ownerTimerFired();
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
