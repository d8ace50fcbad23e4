#include "HxToggle.h"

HxToggle::HxToggle (juce::RangedAudioParameter& parameter, juce::String onCaption, juce::String offCaption)
    : HxPushControl (juce::Colour (0xfff4a63a))
    , onText (std::move (onCaption))
    , offText (std::move (offCaption))
    , attachment (
          parameter,
          [this] (float value)
          {
              if (readsAsOn (value) == on)
                  return;
              on = readsAsOn (value);
              repaint();
          },
          nullptr)
{
    setRepaintsOnMouseActivity (true);
    setTooltip ("Switch the unit in or out of the signal path");
    attachment.sendInitialUpdate();
}

HxToggle::~HxToggle() = default;

void HxToggle::clicked()
{
    attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}
