#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Small helpers for reading back what a drawing routine put into an image.
namespace PixelProbe
{
// A cleared ARGB image of the given size after `draw` has painted into it.
inline juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

inline bool anyPixelDrawn (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) != 0)
                return true;
    return false;
}
} // namespace PixelProbe
