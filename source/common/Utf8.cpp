#include "Utf8.h"

bool isWellFormedUtf8 (const char* text, std::size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (std::size_t i = 0; i < length;)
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

        if (length - i <= (std::size_t) extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((bytes[i + (std::size_t) k] & 0xc0) != 0x80)
                return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}
