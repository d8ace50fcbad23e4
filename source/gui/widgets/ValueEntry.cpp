#include "ValueEntry.h"

#include <cmath>

namespace ValueEntry
{
namespace
{
// A sign, then digits with at most one point and at least one digit.
bool isPlainNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0, points = 0;
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}
} // namespace

Result parse (const juce::String& typed, double minimum, double maximum, const juce::String& unit)
{
    auto text = typed.trim().replaceCharacter ((juce::juce_wchar) 0x2212, '-');
    if (text.isEmpty())
        return {};

    if (unit.isNotEmpty() && text.endsWithIgnoreCase (unit))
        text = text.dropLastCharacters (unit.length()).trimEnd();

    if (text.containsChar (',') && ! text.containsChar ('.'))
        text = text.replaceCharacter (',', '.');

    if (! isPlainNumber (text))
        return { Outcome::refused, 0.0 };

    // Digits only: the worst a long run can do is overflow to infinity, which clamps like any other
    // number beyond the range.
    const auto value = text.getDoubleValue();
    if (value < minimum)
        return { Outcome::clamped, minimum };
    if (value > maximum)
        return { Outcome::clamped, maximum };
    return { Outcome::accepted, value };
}

double stepped (double value, double step, int direction, double minimum, double maximum) noexcept
{
    if (! (step > 0.0) || direction == 0)
        return value;

    // A little slack, so a value that sits on a grid line (give or take rounding) counts as on it.
    constexpr double slack = 1.0e-6;
    const auto k = (value - minimum) / step;
    const auto next = direction > 0 ? std::floor (k + slack) + 1.0 : std::ceil (k - slack) - 1.0;
    return juce::jlimit (minimum, maximum, minimum + next * step);
}
} // namespace ValueEntry
