#include "HxLookAndFeel.h"

#include "FontOptions.h"
#include "Fonts.h"
#include "Paint.h"
#include "Palette.h"

namespace
{
constexpr juce::uint32 cream = 0xffe9e8e6;
constexpr juce::uint32 well = 0xff14110f;
constexpr juce::uint32 rim = 0xff3e3a36;
constexpr juce::uint32 raised = 0xff2a2622;

// The tooltip's text, shared by the bounds calculation and the drawing so the two always agree.
juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (Paint::utf8 (text), Hx::FontOptions (13.0f, juce::Font::bold).toFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

juce::Colour onColourOf (juce::Button& button)
{
    if (const auto* value = button.getProperties().getVarPointer ("onColour"))
        return juce::Colour ((juce::uint32) value->toString().getHexValue32());

    return Hx::Palette::orange;
}
} // namespace

HxLookAndFeel::HxLookAndFeel()
{
    setColourScheme ({ Hx::Palette::ink, juce::Colour (well), juce::Colour (0xff211d1a), juce::Colour (rim),
                       juce::Colour (cream), juce::Colour (rim), juce::Colours::white, Hx::Palette::orange,
                       juce::Colour (cream) });

    const auto orange = Hx::Palette::orange;
    const auto orangeVeil = orange.withAlpha ((juce::uint8) 0x59);

    const std::pair<int, juce::Colour> colourTable[] = {
        { juce::Slider::rotarySliderFillColourId, orange },
        { juce::Slider::rotarySliderOutlineColourId, Hx::Palette::greyMid },
        { juce::Slider::thumbColourId, juce::Colour (0xffcbcbce) },
        { juce::Slider::trackColourId, orange },
        { juce::Slider::backgroundColourId, juce::Colour (0xff100e0c) },
        { juce::Slider::textBoxTextColourId, juce::Colour (cream) },
        { juce::Slider::textBoxBackgroundColourId, juce::Colour (well) },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (rim) },
        { juce::TextButton::buttonColourId, juce::Colour (0xff3a3a40) },
        { juce::TextButton::buttonOnColourId, orange },
        { juce::TextButton::textColourOffId, juce::Colour (cream) },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::ToggleButton::textColourId, Hx::Palette::greyLight },
        { juce::ToggleButton::tickColourId, orange },
        { juce::Label::textColourId, juce::Colour (cream) },
        { juce::Label::backgroundColourId, juce::Colours::transparentBlack },
        { juce::Label::outlineColourId, juce::Colours::transparentBlack },
        { juce::ComboBox::backgroundColourId, juce::Colour (well) },
        { juce::ComboBox::textColourId, juce::Colour (cream) },
        { juce::ComboBox::outlineColourId, juce::Colour (rim) },
        { juce::ComboBox::arrowColourId, orange },
        { juce::ComboBox::focusedOutlineColourId, orange },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff211d1a) },
        { juce::PopupMenu::textColourId, juce::Colour (cream) },
        { juce::PopupMenu::headerTextColourId, Hx::Palette::greyLight },
        { juce::PopupMenu::highlightedBackgroundColourId, orange },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::TooltipWindow::backgroundColourId, juce::Colour (raised) },
        { juce::TooltipWindow::textColourId, juce::Colour (cream) },
        { juce::TooltipWindow::outlineColourId, orangeVeil },
        { juce::TextEditor::backgroundColourId, juce::Colour (well) },
        { juce::TextEditor::textColourId, juce::Colour (cream) },
        { juce::TextEditor::highlightColourId, orangeVeil },
        { juce::TextEditor::outlineColourId, juce::Colour (rim) },
        { juce::TextEditor::focusedOutlineColourId, orange },
        { juce::CaretComponent::caretColourId, orange },
        { juce::AlertWindow::backgroundColourId, juce::Colour (raised) },
        { juce::AlertWindow::textColourId, juce::Colour (cream) },
        { juce::AlertWindow::outlineColourId, juce::Colour (rim) },
        { juce::ResizableWindow::backgroundColourId, Hx::Palette::ink },
        { juce::ScrollBar::thumbColourId, Hx::Palette::greyMid },
        { juce::BubbleComponent::backgroundColourId, Hx::Palette::ink },
        { juce::BubbleComponent::outlineColourId, juce::Colour (rim) },
    };

    for (const auto& [id, colour] : colourTable)
        setColour (id, colour);
}

HxLookAndFeel::~HxLookAndFeel() = default;

float HxLookAndFeel::buttonCornerSize (int buttonHeight)
{
    return juce::jlimit (0.0f, 5.0f, 0.3f * (float) (buttonHeight - 2));
}

float HxLookAndFeel::textButtonFontHeight (int buttonHeight)
{
    return juce::jlimit (9.0f, 11.0f, 0.42f * (float) buttonHeight);
}

void HxLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto a = button.isEnabled() ? 1.0f : 0.45f;
    const auto on = button.getToggleState();
    const auto accent = onColourOf (button);
    const auto corner = buttonCornerSize (button.getHeight());

    juce::Rectangle<float> body (1.0f, 1.0f, juce::jmax (0.0f, (float) button.getWidth() - 2.0f),
                                 juce::jmax (0.0f, (float) button.getHeight() - 2.0f));

    if (shouldDrawButtonAsDown)
        body.translate (0.0f, 1.0f); // pressed into the panel: no shadow, one pixel lower
    else
        Paint::softShadow (g, body, corner, 0.3f * a, 2.5f, 1.5f);

    auto top = on ? accent.brighter (0.12f) : juce::Colour (0xff45454b);
    auto bottom = on ? accent.darker (0.18f) : juce::Colour (0xff2c2c31);

    if (shouldDrawButtonAsDown)
    {
        top = top.darker (0.15f);
        bottom = bottom.darker (0.15f);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }

    const auto alpha = on ? accent.getAlpha() : (juce::uint8) 0xff;
    top = Hx::withAlphaFactor (top.withAlpha (alpha), a);
    bottom = Hx::withAlphaFactor (bottom.withAlpha (alpha), a);

    g.setGradientFill (juce::ColourGradient::vertical (top, body.getY(), bottom, body.getBottom()));
    g.fillRoundedRectangle (body, corner);

    g.setColour (Hx::withAlphaFactor (juce::Colours::white, (on ? 0.3f : 0.12f) * a));
    g.drawLine (body.getX() + corner, body.getY() + 1.0f, body.getRight() - corner, body.getY() + 1.0f, 1.0f);

    g.setColour (on ? Hx::withAlphaFactor (accent.darker (0.5f), 0.8f * a)
                    : Hx::withAlphaFactor (juce::Colours::black, 0.5f * a));
    g.drawRoundedRectangle (body, corner, 1.0f);

    if (on)
    {
        g.setColour (Hx::withAlphaFactor (accent, 0.28f * a));
        g.drawRoundedRectangle (body.expanded (1.5f), corner + 1.5f, 1.5f);
    }
}

juce::Font HxLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return Fonts::mono (textButtonFontHeight (buttonHeight));
}

void HxLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colour = button.getToggleState() ? juce::Colours::white : juce::Colour (0xffe4e4e8);
    g.setColour (Hx::withAlphaFactor (colour, button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // The text stays put when the button is down; only the body moves.
    g.drawFittedText (Paint::utf8 (button.getButtonText()),
                      juce::Rectangle<int> (4, 1, button.getWidth() - 8, button.getHeight() - 2),
                      juce::Justification::centred, 1, 0.8f);
}

juce::Font HxLookAndFeel::getAlertWindowTitleFont()
{
    return Fonts::righteous (19.0f);
}

juce::Font HxLookAndFeel::getAlertWindowMessageFont()
{
    return Hx::FontOptions (14.0f).toFont();
}

void HxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRect (0, 0, width, 1);
    g.setColour (Hx::Palette::orange.withAlpha ((juce::uint8) 0x59));
    g.drawRect (0, 0, width, height, 1);
}

void HxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             Paint::utf8 (text), Paint::utf8 (shortcutKeyText), icon, textColour);
}

void HxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName)
{
    juce::LookAndFeel_V2::drawPopupMenuSectionHeader (g, area, Paint::utf8 (sectionName));
}

juce::Font HxLookAndFeel::getPopupMenuFont()
{
    return Hx::FontOptions (13.0f).toFont();
}

void HxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (0.0f, (float) width - 2.0f),
                                    juce::jmax (0.0f, (float) height - 2.0f));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 5.0f);
    Paint::innerShadow (g, r, 5.0f, 0.5f, 4, 1);

    g.setColour (box.findColour (box.hasKeyboardFocus (true) ? juce::ComboBox::focusedOutlineColourId
                                                             : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    const auto cx = r.getRight() - 12.0f, cy = r.getCentreY();
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId)
                     .withAlpha (box.isEnabled() ? (juce::uint8) 0xff : (juce::uint8) 0x66));
    g.fillPath (arrow);
}

juce::Font HxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::mono (11.0f);
}

void HxLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While editing, the framework's drawing (with its outline) shows where the editor is.
    if (label.isBeingEdited())
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto font = getLabelFont (label);
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (Hx::withAlphaFactor (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    g.drawFittedText (Paint::utf8 (label.getText()), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font HxLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Rectangle<int> HxLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);

    // Open away from the nearer screen edges: left of the mouse on the right half, above it on the
    // lower half.
    auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    x = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (0, parentArea.getWidth() - w), x);
    y = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (0, parentArea.getHeight() - h), y);

    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

void HxLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 6.0f, 1.0f);

    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

void HxLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    if (! isMouseOver && ! isMouseDragging)
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    constexpr int dots[][2] = { { 4, 4 }, { 4, 8 }, { 4, 12 }, { 8, 4 }, { 8, 8 }, { 12, 4 } };
    for (const auto& dot : dots)
        g.fillEllipse ((float) (w - dot[0]), (float) (h - dot[1]), 1.8f, 1.8f);
}
