/*
 * Shows a choice parameter as lamp buttons. Every change goes through the ParameterAttachment:
 * clicks, keys and accessibility presses all call setValueAsCompleteGesture. Only the attachment's
 * callback updates selected, so the lit button always mirrors the parameter. resized lays out the
 * buttons and keeps one invisible ChoiceItem child over each. hovered and pressedIndex track the
 * mouse for drawing. hitIndex decides which button a point hits.
 */
#include "HxChoiceRow.h"

#include "HxPushControl.h"
#include "gui/theme/Paint.h"
#include "gui/theme/PaintHardware.h"
#include "gui/theme/Palette.h"

HxChoiceRow::ChoiceItem::ChoiceItem (HxChoiceRow& ownerToUse, int indexToUse)
    : owner (ownerToUse)
    , index (indexToUse)
{
    setInterceptsMouseClicks (false, false);
}

// Each item's press action calls owner.select, so a press gets the same guards as the keyboard. An
// item reports checked only while its index equals getSelected().
class HxChoiceRow::ChoiceItem::Handler : public juce::AccessibilityHandler
{
public:
    explicit Handler (ChoiceItem& itemToWrap)
        : juce::AccessibilityHandler (
              itemToWrap, juce::AccessibilityRole::radioButton,
              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                      [&itemToWrap] { itemToWrap.owner.select (itemToWrap.index); }))
        , item (itemToWrap)
    {
    }

    // StringArray's operator[] returns an empty string out of range, so a tips list shorter than
    // the choices gives empty help.
    juce::String getTitle() const override { return item.owner.choices[item.index]; }
    juce::String getHelp() const override { return item.owner.tips[item.index]; }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return item.owner.getSelected() == item.index ? state.withChecked() : state;
    }

private:
    ChoiceItem& item;
};

std::unique_ptr<juce::AccessibilityHandler> HxChoiceRow::ChoiceItem::createAccessibilityHandler()
{
    return std::make_unique<Handler> (*this);
}

HxChoiceRow::HxChoiceRow (juce::RangedAudioParameter& parameter, juce::StringArray captions, juce::Colour lampColour,
                          int maxWidth)
    : choices (std::move (captions))
    , lamp (lampColour)
    , maxButtonWidth (maxWidth)
    , attachment (
          parameter,
          [this] (float value)
          {
              // The parameter value is rounded to a button index; for example 1.6 lights button 2.
              // When the value is unchanged, no repaint happens.
              const auto index = juce::roundToInt (value);
              if (index == selected)
                  return;
              selected = index;
              repaint();
          },
          nullptr)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // This runs the callback with the parameter's current value, so selected matches it before the
    // first paint.
    attachment.sendInitialUpdate();
}

HxChoiceRow::~HxChoiceRow() = default;

juce::Array<juce::Rectangle<int>> HxChoiceRow::layoutButtons (int n, int width, int height, int maxWidth, int gapToUse)
{
    juce::Array<juce::Rectangle<int>> result;
    if (n <= 0)
        return result;

    // Integer arithmetic. Example: n 3, width 200, gap 6, max 80 gives (200 − 12) / 3 = 62. x0 is
    // 100 − (186 + 12) / 2 = 1, so buttons start at 1, 69 and 137. With n 4 and width 30 the width
    // is clamped to 10, and x0 becomes 15 − 29 = −14.
    const auto buttonWidth = juce::jmax (juce::jmin ((width - (n - 1) * gapToUse) / n, maxWidth), 10);
    const auto x0 = width / 2 - (buttonWidth * n + (n - 1) * gapToUse) / 2;

    for (int i = 0; i < n; ++i)
        result.add ({ x0 + i * (buttonWidth + gapToUse), 0, buttonWidth, height });
    return result;
}

int HxChoiceRow::hitIndex (const juce::Array<juce::Rectangle<int>>& buttonsToTest, int gapToUse,
                           juce::Point<int> point) noexcept
{
    // With gap 6, half is 3: the button at x 1, width 62, is hit from −2 up to 65, and the next
    // one from 66. With an odd gap, half rounds down, leaving one column that hits nothing.
    const auto half = gapToUse / 2;
    for (int i = 0; i < buttonsToTest.size(); ++i)
    {
        const auto& b = buttonsToTest.getReference (i);
        const auto left = b.getX() - half;
        if (point.x >= left && point.x < left + juce::jmax (0, b.getWidth() + 2 * half) && point.y >= b.getY() &&
            point.y < b.getY() + juce::jmax (0, b.getHeight()))
            return i;
    }
    return -1;
}

void HxChoiceRow::resized()
{
    buttons = layoutButtons (choices.size(), getWidth(), getHeight(), maxButtonWidth, gap);

    // Children are rebuilt only when the count changes. Each child keeps a fixed index, so
    // same-count children are just moved.
    if (items.size() != (size_t) buttons.size())
    {
        items.clear();
        for (int i = 0; i < buttons.size(); ++i)
            addAndMakeVisible (*items.emplace_back (std::make_unique<ChoiceItem> (*this, i)));
    }
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (buttons[(int) i]);
}

void HxChoiceRow::select (int index)
{
    // Arrow keys at either end ask for −1 or choices.size(); both are dropped here.
    if (isEnabled() && index != selected && index >= 0 && index < choices.size())
        attachment.setValueAsCompleteGesture ((float) index);
}

bool HxChoiceRow::keyPressed (const juce::KeyPress& key)
{
    // Any modifier leaves the key unused, so Shift+arrow and similar keys go to the parent.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        select (selected - 1);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        select (selected + 1);
    else if (code == juce::KeyPress::homeKey)
        select (0);
    else if (code == juce::KeyPress::endKey)
        select (choices.size() - 1);
    else
        return false;

    // The key counts as handled even when select changed nothing, for example Left on the first
    // button.
    return true;
}

void HxChoiceRow::focusGained (FocusChangeType)
{
    // Repainting makes the focus ring, drawn only while focused, appear or disappear.
    repaint();
}

void HxChoiceRow::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> HxChoiceRow::createAccessibilityHandler()
{
    // The row is just a group; the ChoiceItem children provide the radio buttons.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void HxChoiceRow::mouseMove (const juce::MouseEvent& e)
{
    const auto index = indexAt (e.getPosition());
    if (index == hovered)
        return;
    hovered = index;
    repaint();
}

void HxChoiceRow::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    // Clearing pressedIndex means no later mouseUp can match it and select.
    pressedIndex = -1;
    repaint();
}

void HxChoiceRow::mouseDown (const juce::MouseEvent& e)
{
    pressedIndex = indexAt (e.getPosition());
    repaint();
}

void HxChoiceRow::mouseUp (const juce::MouseEvent& e)
{
    const auto hit = indexAt (e.getPosition());
    // A choice is made only when the release lands on the same button that was pressed. This path
    // writes to the attachment directly, not through select().
    if (hit >= 0 && hit == pressedIndex && isEnabled())
        attachment.setValueAsCompleteGesture ((float) hit);

    pressedIndex = -1;
    repaint();
}

juce::String HxChoiceRow::getTooltip()
{
    // Before any mouseMove, hovered is −1, so the current mouse position is tested instead.
    const auto index = hovered >= 0 ? hovered : indexAt (getMouseXYRelative());
    if (index >= 0 && index < tips.size())
        return tips[index];
    return SettableTooltipClient::getTooltip();
}

void HxChoiceRow::paint (juce::Graphics& g)
{
    const auto faded = ! isEnabled();
    // One transparency layer fades all the buttons together. The focus ring drawn after it stays
    // at full opacity.
    if (faded)
        g.beginTransparencyLayer (HxPushControl::disabledOpacity);

    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto& b = buttons.getReference (i);
        const juce::Rectangle<float> area ((float) b.getX() + 0.5f, (float) b.getY() + 0.5f,
                                           (float) juce::jmax (0, b.getWidth() - 1),
                                           (float) juce::jmax (0, b.getHeight() - 1));
        // alertIndex changes only that button's lamp colour; its lit state still follows selected.
        Paint::lampButton (g, area, i == alertIndex ? Hx::Palette::lampRed : lamp, i == selected, i == hovered,
                           i == pressedIndex, choices[i]);
    }

    if (faded)
        g.endTransparencyLayer();

    if (hasKeyboardFocus (false) && juce::isPositiveAndBelow (selected, buttons.size()))
        Paint::focusRing (g, buttons.getReference (selected).toFloat().expanded (2.0f, 0.0f));
}
