#pragma once

#include <cstddef>

// True when exactly `length` bytes are well-formed UTF-8 with no zero byte: no stray or missing
// continuation bytes, no overlong forms, no surrogates, nothing above U+10FFFF. The framework's
// own check stops at the first zero byte and lets some malformed sequences through, and a
// juce::String built from malformed bytes can read past its end; outside text is checked here
// first.
bool isWellFormedUtf8 (const char* text, std::size_t length) noexcept;
