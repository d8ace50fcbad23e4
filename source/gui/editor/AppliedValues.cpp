#include "AppliedValues.h"

#include "engine/SmoothedControls.h"

namespace AppliedValues
{
Knobs forState (bool orv, bool autoListen, const StatusLine::Analysis& analysis) noexcept
{
    ParameterValues switches;
    switches.orv = orv;
    switches.orvAuto = autoListen;

    const auto tube = [applied = isAutoApplied (switches, analysis.listenState)] (float value) {
        return applied ? Knob { Source::analysis, value } : Knob {};
    };

    const auto restoration = [source = restorationSource (switches, analysis.listenState)] (float value)
    {
        switch (source)
        {
            case RestorationSource::analysis:
                return Knob { Source::analysis, value };
            case RestorationSource::idle:
                return Knob { Source::idle, 0.0f };
            case RestorationSource::knob:
                break;
        }
        return Knob {};
    };

    return { tube (analysis.autoDrive), tube (analysis.autoWarmth), restoration (analysis.autoDehiss),
             restoration (analysis.autoRevive) };
}
} // namespace AppliedValues
