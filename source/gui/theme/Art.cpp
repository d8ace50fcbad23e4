#include "Art.h"

#include <BinaryData.h>

namespace Art
{
const juce::Image& wood()
{
    static const juce::Image texture =
        juce::ImageCache::getFromMemory (BinaryData::fx_wood_png, BinaryData::fx_wood_pngSize);
    return texture;
}
} // namespace Art
