#pragma once

#include "HxPushControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A lamp push-button that switches an on/off parameter. A click asks the parameter to change; the
// lamp and caption follow the parameter (host automation and restored state included), never the
// click itself.
class HxToggle : public HxPushControl
{
public:
    HxToggle (juce::RangedAudioParameter& parameter, juce::String onText, juce::String offText);
    ~HxToggle() override;

    // The parameter's state as last reported.
    bool isOn() const noexcept { return on; }

    // How a parameter value reads: on only above one half.
    static bool readsAsOn (float value) noexcept { return value > 0.5f; }

    juce::String onText, offText;

private:
    void clicked() override;
    bool isLit() const override { return on; }
    bool isSwitch() const override { return true; }
    juce::String caption() const override { return on ? onText : offText; }

    juce::ParameterAttachment attachment;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxToggle)
};
