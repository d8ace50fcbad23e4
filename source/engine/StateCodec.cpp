#include "StateCodec.h"

namespace StateCodec
{
bool nestingWithinLimit (const char* text, size_t length) noexcept
{
    int depth = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] != '<')
            continue;
        const char next = text[i + 1];
        if (next == '/')
            --depth;
        else if (next != '?' && next != '!' && ++depth > maximumDepth)
            return false;
    }
    return true;
}

bool isWellFormedUtf8 (const char* text, size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < length;)
    {
        const unsigned char lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
            high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf; // nothing above U+10FFFF
        }
        else
            return false;

        if (length - i <= (size_t) extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                return false;
        i += (size_t) extra + 1;
    }
    return true;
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
