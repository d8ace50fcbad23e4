#include "HxLampButton.h"

HxLampButton::HxLampButton (juce::String labelToUse)
    : HxPushControl (juce::Colour (0xfff0a12a))
    , label (std::move (labelToUse))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HxLampButton::~HxLampButton() = default;

void HxLampButton::clicked()
{
    if (onClick)
        onClick();
}
