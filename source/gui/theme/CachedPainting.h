#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Paints an expensive, mostly static picture through an image cache.
//
// The picture of `area`'s size is rendered by `painter` into `cache` at the physical pixel density
// of `g` (so it stays sharp when the component is magnified or on a high-density screen) and drawn
// at g's origin. It is rendered again only when the cache is null, its pixel size no longer matches
// the area at that density, or the density moved by more than 0.001; otherwise each call is one
// image draw. Owners clear `cache` to a null image when the picture's content changes.
//
// With `opaque` set the new image is not cleared first: the painter must cover every pixel.
//
// A vector device (a printer, a recording of what is drawn) gets the picture drawn directly, clipped
// to the area, and the cache is left alone: a bitmap would lose its resolution and its text.
void paintCached (juce::Graphics& g, juce::Rectangle<float> area, bool opaque, juce::Image& cache, float& cacheScale,
                  const std::function<void (juce::Graphics&)>& painter);

inline void paintCached (juce::Graphics& g, juce::Rectangle<int> area, bool opaque, juce::Image& cache,
                         float& cacheScale, const std::function<void (juce::Graphics&)>& painter)
{
    paintCached (g, area.toFloat(), opaque, cache, cacheScale, painter);
}
