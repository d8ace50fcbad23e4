#include "SmoothedControls.h"

#include "ListenState.h"

namespace
{
constexpr double controlRampSeconds = 0.05;
constexpr double makeupRampSeconds = 1.5;
} // namespace

bool isAutoApplied (const ParameterValues& values, int listenState) noexcept
{
    return values.orv && values.orvAuto && listenState == ListenState::Remastered;
}

RestorationSource restorationSource (const ParameterValues& values, int listenState) noexcept
{
    if (! values.orv)
        return RestorationSource::idle;
    if (! values.orvAuto)
        return RestorationSource::knob;
    return listenState == ListenState::Remastered ? RestorationSource::analysis : RestorationSource::idle;
}

float restorationTargetPercent (const ParameterValues& values, int listenState, float manualPercent,
                                float autoPercent) noexcept
{
    switch (restorationSource (values, listenState))
    {
        case RestorationSource::knob:
            return manualPercent;
        case RestorationSource::analysis:
            return autoPercent;
        case RestorationSource::idle:
            break;
    }
    return 0.0f;
}

ControlTargets computeControlTargets (const ParameterValues& values, int listenState, const AutoSettings& autoSettings,
                                      float modeMakeupDb) noexcept
{
    const bool autoApplied = isAutoApplied (values, listenState);

    ControlTargets t;
    t.inputGain = juce::Decibels::decibelsToGain (values.inputDb);
    t.outputGain = juce::Decibels::decibelsToGain (values.outputDb);
    t.mix = values.mixPercent * 0.01f;
    t.drive = autoApplied ? autoSettings.drive : values.drive;
    t.warmth = (autoApplied ? autoSettings.warmthPercent : values.warmthPercent) * 0.01f;
    t.bias = values.biasPercent * 0.01f;
    t.dehiss = restorationTargetPercent (values, listenState, values.dehissPercent, autoSettings.dehissPercent) * 0.01f;
    t.revive = restorationTargetPercent (values, listenState, values.revivePercent, autoSettings.revivePercent) * 0.01f;
    t.makeupDb = autoApplied ? autoSettings.gainDb : modeMakeupDb;
    return t;
}

void SmoothedControls::prepare (double sampleRate, const ControlTargets& current)
{
    for (auto* value : { &inputGain, &outputGain, &mix, &drive, &warmth, &bias, &dehissAmount, &reviveAmount })
        value->reset (sampleRate, controlRampSeconds);
    makeupDb.reset (sampleRate, makeupRampSeconds);

    inputGain.setCurrentAndTargetValue (current.inputGain);
    outputGain.setCurrentAndTargetValue (current.outputGain);
    mix.setCurrentAndTargetValue (current.mix);
    drive.setCurrentAndTargetValue (current.drive);
    warmth.setCurrentAndTargetValue (current.warmth);
    bias.setCurrentAndTargetValue (current.bias);
    makeupDb.setCurrentAndTargetValue (current.makeupDb);
    dehissAmount.setCurrentAndTargetValue (dehissAmount.getTargetValue());
    reviveAmount.setCurrentAndTargetValue (reviveAmount.getTargetValue());
}

void SmoothedControls::setTargets (const ControlTargets& targets) noexcept
{
    inputGain.setTargetValue (targets.inputGain);
    outputGain.setTargetValue (targets.outputGain);
    mix.setTargetValue (targets.mix);
    drive.setTargetValue (targets.drive);
    warmth.setTargetValue (targets.warmth);
    bias.setTargetValue (targets.bias);
    dehissAmount.setTargetValue (targets.dehiss);
    reviveAmount.setTargetValue (targets.revive);
    makeupDb.setTargetValue (targets.makeupDb);
}

void SmoothedControls::advanceBlockRate (int numSamples) noexcept
{
    for (auto* value : { &drive, &warmth, &bias, &dehissAmount, &reviveAmount, &makeupDb })
        value->skip (numSamples);
}
