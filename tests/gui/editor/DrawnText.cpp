#include "DrawnText.h"

#include <algorithm>
#include <map>

namespace DrawnText
{
namespace
{
struct Glyph
{
    juce::juce_wchar character = 0;
    juce::Rectangle<float> ink, clip;
    juce::Point<float> origin; // where the glyph was placed, in device pixels
    const juce::Typeface* typeface = nullptr;
    float fontHeight = 0.0f, horizontalScale = 1.0f;
};

// Which character each glyph number of a typeface stands for, for the Latin-1 range our faceplate
// uses.
class CharacterMap
{
public:
    juce::juce_wchar characterFor (juce::Typeface& typeface, int glyphNumber)
    {
        auto& map = maps[&typeface];
        if (map.empty())
        {
            juce::String all;
            for (juce::juce_wchar c = 0x21; c <= 0xff; ++c)
                if (c < 0x7f || c > 0xa0)
                    all += juce::String::charToString (c);
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (all, glyphs, offsets);
            for (int i = 0; i < juce::jmin (glyphs.size(), all.length()); ++i)
                map.emplace (glyphs[i], all[i]);
        }
        const auto found = map.find (glyphNumber);
        return found != map.end() ? found->second : (juce::juce_wchar) '?';
    }

private:
    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> maps;
};

// A software renderer that also notes every glyph, with the transform and clip it was drawn under.
class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    bool isVectorDevice() const override { return true; }

    void setOrigin (juce::Point<int> o) override
    {
        transforms.back() = juce::AffineTransform::translation (o).followedBy (transforms.back());
        juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        transforms.back() = t.followedBy (transforms.back());
        juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    void saveState() override
    {
        transforms.push_back (transforms.back());
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (transforms.size() > 1)
            transforms.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void beginTransparencyLayer (float opacity) override
    {
        transforms.push_back (transforms.back());
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        if (transforms.size() > 1)
            transforms.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& placement) override
    {
        const auto& font = getFont();
        if (auto typeface = font.getTypefacePtr(); typeface != nullptr && ! isClipEmpty())
        {
            juce::Path outline;
            typeface->getOutlineForGlyph (glyphNumber, outline);
            const auto toDevice =
                juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                    .followedBy (placement)
                    .followedBy (transforms.back());

            Glyph glyph;
            glyph.character = characters.characterFor (*typeface, glyphNumber);
            glyph.ink = outline.getBoundsTransformed (toDevice);
            glyph.clip = getClipBounds().toFloat().transformedBy (transforms.back());
            glyph.origin = juce::Point<float> (placement.getTranslationX(), placement.getTranslationY())
                               .transformedBy (transforms.back());
            glyph.typeface = typeface.get();
            glyph.fontHeight = font.getHeight() * std::sqrt (std::abs (transforms.back().getDeterminant()));
            glyph.horizontalScale = font.getHorizontalScale();
            glyphs.push_back (glyph);
        }
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, placement);
    }

    std::vector<Glyph> glyphs;

private:
    std::vector<juce::AffineTransform> transforms { juce::AffineTransform() };
    CharacterMap characters;
};

// Glyphs drawn one after another, left to right on one baseline in the same font and clip, and no
// further apart than a few spaces, are one run.
bool continues (const Glyph& previous, const Glyph& next) noexcept
{
    return next.typeface == previous.typeface && std::abs (next.fontHeight - previous.fontHeight) < 0.01f &&
           std::abs (next.origin.y - previous.origin.y) < 0.01f && next.origin.x > previous.origin.x &&
           next.ink.getX() - previous.ink.getRight() < 1.2f * next.fontHeight && next.clip == previous.clip;
}
} // namespace

float Run::overflow() const noexcept
{
    return std::max ({ 0.0f, clip.getX() - ink.getX(), clip.getY() - ink.getY(), ink.getRight() - clip.getRight(),
                       ink.getBottom() - clip.getBottom() });
}

std::vector<Run> record (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        component.paintEntireComponent (g, true);
    }

    std::vector<Run> runs;
    const Glyph* previous = nullptr;
    for (const auto& glyph : context.glyphs)
    {
        if (previous == nullptr || ! continues (*previous, glyph))
        {
            runs.push_back ({});
            runs.back().ink = glyph.ink;
            runs.back().clip = glyph.clip;
            runs.back().fontHeight = glyph.fontHeight;
            runs.back().horizontalScale = glyph.horizontalScale;
        }
        auto& run = runs.back();
        run.text += juce::String::charToString (glyph.character);
        run.ink = run.ink.getUnion (glyph.ink);
        run.tallestGlyph = juce::jmax (run.tallestGlyph, glyph.ink.getHeight());
        previous = &glyph;
    }
    return runs;
}

juce::String withoutSpaces (const juce::String& text)
{
    return text.removeCharacters (" \n\t");
}

std::vector<Run> find (const std::vector<Run>& runs, const juce::String& text)
{
    std::vector<Run> found;
    for (const auto& run : runs)
        if (run.text == withoutSpaces (text))
            found.push_back (run);
    return found;
}
} // namespace DrawnText
