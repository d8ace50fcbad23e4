#include "JsonText.h"

#include "common/Utf8.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace hxupdate
{
namespace
{
using JsonLimits::maxIntegerDigits;
using JsonLimits::maxKeys;
using JsonLimits::maxMembers;
using JsonLimits::maxNesting;

// The framework's parser reads an exponent into an int without an overflow check; no number of
// ours needs an exponent of more than 4 digits.
constexpr int maxExponentDigits = 4;

// Checks that the text starts with one well-formed JSON value (RFC 8259) within those limits,
// without recursion. The framework's parser is lenient about malformed text in ways that make it
// read numbers where a string seemed to begin, so rather than guess its view of malformed input,
// only well-formed documents reach it: there the two views agree. Text after the first value is
// not looked at, as the parser ignores it too.
class JsonValidator
{
public:
    explicit JsonValidator (const char* text, size_t length)
        : p (text)
        , end (text + length)
    {
    }

    bool firstValueIsWellFormed()
    {
        std::vector<Container> open; // the containers we are inside, innermost last
        for (;;)
        {
            skipWhitespace();
            if (! value (open))
                return false;

            // After a value: close containers or move to the next element.
            for (;;)
            {
                if (open.empty())
                    return true;
                skipWhitespace();
                const char closer = open.back().opener == '{' ? '}' : ']';
                if (p < end && *p == closer)
                {
                    ++p;
                    open.pop_back();
                    continue;
                }
                if (p < end && *p == ',')
                {
                    ++p;
                    if (++open.back().members > maxMembers)
                        return false;
                    if (open.back().opener == '{' && ! key())
                        return false;
                    break;
                }
                return false;
            }
        }
    }

private:
    struct Container
    {
        char opener;
        int members;
    };

    // One value; a container is opened and left on the stack with its first element read.
    bool value (std::vector<Container>& open)
    {
        if (p >= end)
            return false;
        switch (*p)
        {
            case '{':
            case '[':
            {
                const char opener = *p++;
                if ((int) open.size() >= maxNesting)
                    return false;
                skipWhitespace();
                const char closer = opener == '{' ? '}' : ']';
                if (p < end && *p == closer)
                {
                    ++p;
                    return true;
                }
                open.push_back ({ opener, 1 });
                if (opener == '{' && ! key())
                    return false;
                skipWhitespace();
                return value (open); // at most one level per call: the container's first element
            }
            case '"':
                return string();
            case 't':
                return literal ("true");
            case 'f':
                return literal ("false");
            case 'n':
                return literal ("null");
            default:
                return number();
        }
    }

    bool key()
    {
        if (++keys > maxKeys)
            return false;
        skipWhitespace();
        if (p >= end || *p != '"' || ! string())
            return false;
        skipWhitespace();
        if (p >= end || *p != ':')
            return false;
        ++p;
        return true;
    }

    bool string()
    {
        ++p; // opening quote
        while (p < end)
        {
            const auto c = (unsigned char) *p++;
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                if (p >= end)
                    return false;
                const char e = *p++;
                if (e == 'u')
                {
                    for (int i = 0; i < 4; ++i, ++p)
                        if (p >= end || ! std::isxdigit ((unsigned char) *p))
                            return false;
                }
                else if (std::strchr ("\"\\/bfnrt", e) == nullptr || e == 0)
                    return false;
            }
        }
        return false;
    }

    bool number()
    {
        if (p < end && *p == '-')
            ++p;
        if (digits (maxIntegerDigits) == 0)
            return false;
        if (p < end && *p == '.')
        {
            ++p;
            if (digits (std::numeric_limits<int>::max()) == 0)
                return false;
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            const int count = digits (maxExponentDigits);
            if (count == 0 || (p < end && std::isdigit ((unsigned char) *p)))
                return false;
        }
        return ! (p < end && std::isdigit ((unsigned char) *p)); // too many integer digits
    }

    // Reads up to `limit` digits (and stops on the first non-digit); returns how many.
    int digits (int limit)
    {
        int count = 0;
        while (p < end && std::isdigit ((unsigned char) *p) && count < limit)
        {
            ++p;
            ++count;
        }
        return count;
    }

    bool literal (const char* word)
    {
        const auto length = std::strlen (word);
        if ((size_t) (end - p) < length || std::strncmp (p, word, length) != 0)
            return false;
        p += length;
        return true;
    }

    void skipWhitespace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    const char* p;
    const char* end;
    int keys = 0;
};
} // namespace

bool isAcceptedJson (const char* text, size_t numBytes)
{
    return text != nullptr && numBytes > 0 && numBytes <= (size_t) std::numeric_limits<int>::max() &&
           isWellFormedUtf8 (text, numBytes) && JsonValidator (text, numBytes).firstValueIsWellFormed();
}

juce::var parseJson (const void* data, size_t numBytes)
{
    auto* start = static_cast<const char*> (data);

    if (start != nullptr && numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
    {
        start += 3;
        numBytes -= 3;
    }

    if (! isAcceptedJson (start, numBytes))
        return {};

    juce::var result;

    if (juce::JSON::parse (juce::String::fromUTF8 (start, (int) numBytes), result).failed())
        return {};

    return result;
}

juce::int64 wholeNumber (const juce::var& value, juce::int64 fallback)
{
    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value);

    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        return std::isfinite (d) && std::abs (d) < 9.0e18 && d == std::floor (d) ? static_cast<juce::int64> (d)
                                                                                 : fallback;
    }

    if (value.isString())
    {
        const auto text = value.toString().trim();
        const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
        if (digits.isNotEmpty() && digits.length() <= maxIntegerDigits && digits.containsOnly ("0123456789"))
            return text.getLargeIntValue();
    }

    return fallback;
}

juce::var parseJson (const juce::MemoryBlock& bytes)
{
    return parseJson (bytes.getData(), bytes.getSize());
}
} // namespace hxupdate
