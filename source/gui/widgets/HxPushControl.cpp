#include "HxPushControl.h"

#include "gui/theme/PaintHardware.h"

HxPushControl::HxPushControl (juce::Colour lampColour)
    : lamp (lampColour)
{
}

HxPushControl::~HxPushControl() = default;

void HxPushControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void HxPushControl::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    pressed = false;
    repaint();
}

void HxPushControl::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

bool HxPushControl::releasedInside (juce::Point<int> position, int width, int height) noexcept
{
    return position.x >= 0 && position.x < width && position.y >= 0 && position.y < height;
}

void HxPushControl::mouseUp (const juce::MouseEvent& e)
{
    const auto valid = pressed && releasedInside (e.getPosition(), getWidth(), getHeight());
    pressed = false;
    repaint();

    // isEnabled() covers the ancestors too: a press on a disabled section does nothing.
    if (valid && isEnabled())
        clicked();
}

void HxPushControl::paint (juce::Graphics& g)
{
    // A transparency layer fades every layer of the button at once (setOpacity would be undone by
    // the first colour the button sets).
    const auto faded = ! isEnabled();
    if (faded)
        g.beginTransparencyLayer (disabledOpacity);

    const juce::Rectangle<float> area (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                       (float) juce::jmax (0, getHeight() - 2));
    Paint::lampButton (g, area, lamp, isLit(), hover, pressed, caption());

    if (faded)
        g.endTransparencyLayer();
}
