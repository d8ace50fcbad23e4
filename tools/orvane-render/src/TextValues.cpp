#include "TextValues.h"

#include <charconv>
#include <cmath>

namespace render
{
std::optional<double> parseDecimal (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    const auto* first = s.data();
    const auto* last = s.data() + s.size();
    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value);
    if (s.empty() || error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInteger (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}
} // namespace render
