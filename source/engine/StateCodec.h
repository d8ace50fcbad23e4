#pragma once

#include <juce_core/juce_core.h>

// Reads the saved-state block (the framework's binary XML layout: magic "VC2!", a 32-bit length,
// the UTF-8 text, a zero byte) without trusting it. The framework's own reader overreads text
// that ends inside a multi-byte character and its XML parser recurses without limit, so the
// header, size, encoding and nesting are checked before any of it is parsed.
namespace StateCodec
{
inline constexpr juce::uint32 magic = 0x21324356;
inline constexpr int maximumTextBytes = 1 << 20;
inline constexpr int maximumDepth = 16;

// The XML element of a block, or null for anything truncated, foreign or corrupt. A stored
// length beyond the block is cut to the bytes present.
std::unique_ptr<juce::XmlElement> decode (const void* data, int sizeInBytes);

// True when no element nests deeper than `maximumDepth` (a cheap scan of the raw text).
bool nestingWithinLimit (const char* text, size_t length) noexcept;

// The text check the state reader applies (see common/Utf8.h).
bool isWellFormedUtf8 (const char* text, size_t length) noexcept;
} // namespace StateCodec
