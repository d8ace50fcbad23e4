#include "JsonText.h"

#include "common/Utf8.h"

namespace hxupdate
{
namespace
{
// Far deeper than any feed or settings file, far shallower than what a thread's stack can take.
constexpr int maxNesting = 256;

// The framework's parser accumulates an integer literal in 64 bits and an exponent in an int,
// neither with an overflow check; no number of ours needs more than 18 digits or an exponent of
// more than 4.
constexpr int maxDigitsInARow = 18;
constexpr int maxExponentDigits = 4;

// Follows the parser's own view of where strings start and end (it accepts both quote marks and
// stops at the first NUL), so a bracket is counted exactly when the parser would recurse on it.
bool structureWithinLimits (juce::CharPointer_UTF8 p)
{
    int depth = 0, digits = 0;
    bool inExponent = false;
    juce::juce_wchar quote = 0, previous = 0;

    for (auto c = p.getAndAdvance(); c != 0; previous = c, c = p.getAndAdvance())
    {
        const bool digit = quote == 0 && c >= '0' && c <= '9';
        if (quote == 0 && (c == 'e' || c == 'E'))
            inExponent = true;
        else if (! digit && ! (inExponent && (c == '+' || c == '-') && (previous == 'e' || previous == 'E')))
            inExponent = false;

        digits = digit ? digits + 1 : 0;
        if (digits > (inExponent ? maxExponentDigits : maxDigitsInARow))
            return false;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.getAndAdvance() == 0)
                    return true;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }

    return true;
}
} // namespace

juce::var parseJson (const void* data, size_t numBytes)
{
    auto* start = static_cast<const char*> (data);

    if (start == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
    {
        start += 3;
        numBytes -= 3;
    }

    if (! isWellFormedUtf8 (start, numBytes))
        return {};

    const auto text = juce::String::fromUTF8 (start, (int) numBytes);

    if (! structureWithinLimits (text.getCharPointer()))
        return {};

    juce::var result;

    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

juce::var parseJson (const juce::MemoryBlock& bytes)
{
    return parseJson (bytes.getData(), bytes.getSize());
}
} // namespace hxupdate
