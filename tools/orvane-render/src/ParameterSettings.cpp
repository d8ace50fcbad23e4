#include "ParameterSettings.h"

#include "TextValues.h"

namespace render
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

namespace
{
// The parameters carry no unit labels for the host; the table and messages name them for people.
juce::String unitOf (const juce::String& id)
{
    if (id == "input" || id == "output")
        return "dB";
    if (id == "warmth" || id == "bias" || id == "mix" || id == "dehiss" || id == "revive")
        return "%";
    return {};
}

juce::String formatNumber (double value)
{
    auto text = juce::String (value, 2);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? "0" : text;
}

juce::String choiceList (const juce::AudioParameterChoice& choice)
{
    return choice.choices.joinIntoString (", ").toLowerCase();
}

juce::Result checkChoice (const juce::AudioParameterChoice& choice, const Assignment& a, float& normalised)
{
    int index = choice.choices.indexOf (a.value, true);
    if (index < 0)
    {
        const auto number = parseDecimal (a.value);
        if (number && *number == std::floor (*number) && *number >= 0 && *number < choice.choices.size())
            index = (int) *number;
    }
    if (index < 0)
        return juce::Result::fail ("unknown " + a.id + " '" + a.value + "' (choose " + choiceList (choice) + ")");
    normalised = choice.convertTo0to1 ((float) index);
    return juce::Result::ok();
}

juce::Result checkSwitch (const juce::AudioParameterBool&, const Assignment& a, float& normalised)
{
    const auto v = a.value.toLowerCase();
    if (v == "on" || v == "true" || v == "yes")
        normalised = 1.0f;
    else if (v == "off" || v == "false" || v == "no")
        normalised = 0.0f;
    else if (const auto number = parseDecimal (v); number && *number >= 0.0 && *number <= 1.0)
        normalised = *number > 0.5 ? 1.0f : 0.0f;
    else
        return juce::Result::fail (a.id + " is a switch: use on or off, not '" + a.value + "'");
    return juce::Result::ok();
}

juce::Result checkNumber (const juce::RangedAudioParameter& parameter, const Assignment& a, float& normalised)
{
    const auto& range = parameter.getNormalisableRange();
    const auto number = parseDecimal (a.value);
    const auto unit = unitOf (a.id);
    const auto rangeText =
        formatNumber (range.start) + " to " + formatNumber (range.end) + (unit.isEmpty() ? "" : " " + unit);
    if (! number)
        return juce::Result::fail (a.id + " takes a number (" + rangeText + "), not '" + a.value + "'");

    // A hair of slack for values that are the range ends written with rounding, e.g. 99.99999.
    const auto slack = 1.0e-4 * (range.end - range.start);
    if (*number < range.start - slack || *number > range.end + slack)
        return juce::Result::fail (a.id + "=" + a.value + " is out of range (" + rangeText + ")");

    normalised = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, (float) *number));
    return juce::Result::ok();
}
} // namespace

juce::Result checkAssignment (juce::AudioProcessor& processor, const Assignment& assignment, float& normalised)
{
    auto* parameter = findParameter (processor, assignment.id);
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter '" + assignment.id + "' (see --list-params)");
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return checkChoice (*choice, assignment, normalised);
    if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return checkSwitch (*toggle, assignment, normalised);
    return checkNumber (*parameter, assignment, normalised);
}

juce::Result applyAssignment (juce::AudioProcessor& processor, const Assignment& assignment)
{
    float normalised = 0.0f;
    const auto result = checkAssignment (processor, assignment, normalised);
    if (result.wasOk())
    {
        auto* parameter = findParameter (processor, assignment.id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
    return result;
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String table;
    auto row = [&table] (const juce::String& id, const juce::String& name, const juce::String& range,
                         const juce::String& defaultValue)
    {
        table << id.paddedRight (' ', 10) << name.paddedRight (' ', 18) << range.paddedRight (' ', 58) << defaultValue
              << "\n";
    };
    row ("ID", "NAME", "VALUES", "DEFAULT");

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        const auto id = parameter->getParameterID();
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            row (id, choice->name,
                 choiceList (*choice) + " (or 0 to " + juce::String (choice->choices.size() - 1) + ")",
                 choice->choices[(int) defaultValue].toLowerCase());
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            row (id, parameter->name, id == "truepeak" ? "on, off (on: the limiter holds true peaks, dBTP)" : "on, off",
                 defaultValue > 0.5f ? "on" : "off");
        else
        {
            const auto& range = parameter->getNormalisableRange();
            const auto unit = unitOf (id);
            row (id, parameter->name,
                 formatNumber (range.start) + " to " + formatNumber (range.end) + (unit.isEmpty() ? "" : " " + unit) +
                     ", step " + formatNumber (range.interval),
                 formatNumber (defaultValue));
        }
    }
    return table;
}
} // namespace render
