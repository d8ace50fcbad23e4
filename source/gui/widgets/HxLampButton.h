#pragma once

#include "HxPushControl.h"

// A momentary command button with a lamp: a click runs onClick. The lamp is the owner's to light.
class HxLampButton : public HxPushControl
{
public:
    explicit HxLampButton (juce::String label);
    ~HxLampButton() override;

    std::function<void()> onClick;
    juce::String label;
    bool lit = false; // repaint after changing it

private:
    void clicked() override;
    bool isLit() const override { return lit; }
    juce::String caption() const override { return label; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HxLampButton)
};
