#include "CachedPainting.h"

void paintCached (juce::Graphics& g, juce::Rectangle<float> area, bool opaque, juce::Image& cache, float& cacheScale,
                  const std::function<void (juce::Graphics&)>& painter)
{
    const auto w = area.getWidth(), h = area.getHeight();

    if (g.isVectorDevice())
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (w, h).getSmallestIntegerContainer());
        painter (g);
        return;
    }

    const auto density = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pw = juce::jmax (1, juce::roundToInt (density * w));
    const auto ph = juce::jmax (1, juce::roundToInt (density * h));

    if (cache.isNull() || cache.getWidth() != pw || cache.getHeight() != ph || std::abs (density - cacheScale) > 0.001f)
    {
        cache = juce::Image (juce::Image::ARGB, pw, ph, ! opaque, juce::NativeImageType());
        cacheScale = density;

        // An empty area still gets its 1 x 1 image, painted at the plain density rather than at an
        // infinite scale.
        juce::Graphics imageGraphics (cache);
        imageGraphics.addTransform (
            juce::AffineTransform::scale (w > 0.0f ? (float) pw / w : density, h > 0.0f ? (float) ph / h : density));
        painter (imageGraphics);
    }

    if (cache.isValid() && ! g.isClipEmpty() && w > 0.0f && h > 0.0f)
        g.drawImageTransformed (cache, juce::AffineTransform::scale (w / (float) pw, h / (float) ph));
}
