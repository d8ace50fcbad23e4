#include "StateCodec.h"

#include "common/Utf8.h"

#include <string_view>

namespace StateCodec
{
// A small scanner of tags, quotes, comments and CDATA: enough to follow the element depth the
// way the parser will, so that neither self-closing elements nor markup characters inside
// attribute values or comments can fool it.
bool nestingWithinLimit (const char* text, size_t length) noexcept
{
    auto startsWith = [text, length] (size_t at, const char* prefix)
    {
        for (size_t k = 0; prefix[k] != 0; ++k)
            if (at + k >= length || text[at + k] != prefix[k])
                return false;
        return true;
    };
    auto skipPast = [text, length] (size_t at, const char* terminator)
    {
        const std::string_view rest (text + at, length - at);
        const auto found = rest.find (terminator);
        return found == std::string_view::npos ? length : at + found + std::char_traits<char>::length (terminator);
    };

    int depth = 0;
    for (size_t i = 0; i < length;)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith (i, "<!--"))
        {
            i = skipPast (i + 4, "-->");
            continue;
        }
        if (startsWith (i, "<![CDATA["))
        {
            i = skipPast (i + 9, "]]>");
            continue;
        }

        const bool closing = startsWith (i, "</");
        const bool declaration = startsWith (i, "<?") || startsWith (i, "<!");
        if (closing)
            --depth;
        else if (! declaration && ++depth > maximumDepth)
            return false;

        // To the end of the tag, stepping over quoted attribute values.
        char quote = 0, lastSignificant = 0;
        for (++i; i < length; ++i)
        {
            const char c = text[i];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (lastSignificant == '/' && ! closing && ! declaration)
                    --depth; // a self-closing element
                ++i;
                break;
            }
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                lastSignificant = c;
        }
    }
    return true;
}

bool isWellFormedUtf8 (const char* text, size_t length) noexcept
{
    return ::isWellFormedUtf8 (text, length);
}

std::unique_ptr<juce::XmlElement> decode (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto storedLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    auto length = (size_t) juce::jmin ((juce::int64) storedLength, (juce::int64) sizeInBytes - 8);
    if (length > (size_t) maximumTextBytes)
        return {};

    const char* text = bytes + 8;
    // The writer ends the text with a zero byte inside the stated length on some versions.
    while (length > 0 && text[length - 1] == 0)
        --length;
    if (length == 0 || ! isWellFormedUtf8 (text, length) || ! nestingWithinLimit (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}
} // namespace StateCodec
