// Renders the rack look into PNG files without a display:
//
//     orvane-theme-snapshot [OUTPUT-FOLDER]        (default: ./theme-snapshots)
//
// rack-panel@1x.png and rack-panel@1.5x.png show the faceplate at the editor's size with the
// editor's finish and four module plates; kit@2x.png shows the drawing kit and the look-and-feel's
// controls on a patch of the same plate.

#include "gui/editor/PluginEditor.h"
#include "gui/theme/HxTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// The finish the editor gives its faceplate.
Hx::Finish editorFinish()
{
    return OrvaneEditor::faceplateFinish();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

// A patch of plate with the kit's pieces on it.
class KitSheet : public juce::Component
{
public:
    KitSheet()
    {
        setLookAndFeel (&lookAndFeel);
        for (auto* button : { &off, &on, &blue, &disabled })
            addAndMakeVisible (button);
        on.setToggleState (true, juce::dontSendNotification);
        blue.setToggleState (true, juce::dontSendNotification);
        blue.getProperties().set ("onColour", "ff2f6db5");
        disabled.setEnabled (false);
        combo.addItemList ({ "CD", "INSTAGRAM", "STREAMING" }, 1);
        combo.setSelectedId (3, juce::dontSendNotification);
        addAndMakeVisible (combo);
        setSize (640, 300);
    }

    ~KitSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        off.setBounds (190, 200, 70, 24);
        on.setBounds (270, 200, 70, 24);
        blue.setBounds (350, 200, 70, 24);
        disabled.setBounds (430, 200, 70, 24);
        combo.setBounds (190, 240, 150, 24);
    }

    void paint (juce::Graphics& g) override
    {
        Hx::Finish finish = editorFinish();
        g.setGradientFill (juce::ColourGradient::vertical (finish.plate, 0.0f, finish.plateLow, (float) getHeight()));
        g.fillAll();

        Paint::rackEar (g, { 0.0f, 0.0f, 30.0f, 300.0f }, finish, true, "HALVEX", true);
        Paint::woodCheek (g, { 40.0f, 0.0f, 22.0f, 300.0f }, true);
        Paint::woodCheek (g, { 70.0f, 0.0f, 22.0f, 300.0f }, false);
        Paint::rackEar (g, { 610.0f, 0.0f, 30.0f, 300.0f }, finish, false, "ORVANE   v1.2.0", false);

        const std::tuple<juce::Colour, bool, bool, bool, const char*> lamps[] = {
            { juce::Colour (0xfff0a12a), true, false, false, "RE-LISTEN" },
            { juce::Colour (0xfff0a12a), false, false, false, "RE-LISTEN" },
            { juce::Colour (0xff3fd08a), true, true, false, "AUTO" },
            { juce::Colour (0xffe0452f), true, false, true, "LIMITER" },
            { juce::Colour (0xffe0452f), false, true, false, "LIMITER" },
        };
        float x = 110.0f;
        for (const auto& [colour, lit, hover, pressed, caption] : lamps)
        {
            Paint::lampButton (g, { x, 20.0f, 88.0f, 26.0f }, colour, lit, hover, pressed, caption);
            x += 98.0f;
        }

        Paint::softShadow (g, { 110.0f, 70.0f, 120.0f, 60.0f }, 4.0f, 0.35f, 5.0f, 2.0f);
        g.setColour (juce::Colour (0xff2a2b2e));
        g.fillRoundedRectangle ({ 110.0f, 70.0f, 120.0f, 60.0f }, 4.0f);

        g.setColour (Hx::darkRecess);
        g.fillRoundedRectangle ({ 250.0f, 70.0f, 120.0f, 60.0f }, 4.0f);
        Paint::innerShadow (g, { 250.0f, 70.0f, 120.0f, 60.0f }, 4.0f, 0.55f, 6, 2);

        for (int i = 0; i < 4; ++i)
            Paint::phillips (g, { 400.0f + 26.0f * (float) i, 100.0f }, 3.0f + 2.0f * (float) i, 0.4f * (float) i);

        Paint::engrave (g, juce::CharPointer_UTF8 ("12AX7  \xc2\xb7  4X OVERSAMPLED"),
                        { 110.0f, 145.0f, 260.0f, 16.0f }, finish.legendDim, Fonts::engraved (10.0f),
                        juce::Justification::centredLeft, false, 0.14f);
        Paint::engrave (g, juce::CharPointer_UTF8 ("\xc3\x82\xc2\xb7 mis-decoded dot, repaired"),
                        { 380.0f, 145.0f, 220.0f, 16.0f }, finish.legend, Fonts::engraved (10.0f),
                        juce::Justification::centredLeft, false, 0.1f);
        g.setColour (Hx::Palette::orange);
        g.setFont (Fonts::mono (12.0f));
        g.drawText (juce::CharPointer_UTF8 ("-3.2 dB  \xc3\x97 4"), 110, 170, 200, 16,
                    juce::Justification::centredLeft);
        g.setColour (finish.titleInk);
        g.setFont (Fonts::righteous (14.0f));
        g.drawText ("Orv AI Remaster", 330, 168, 200, 20, juce::Justification::centredLeft);

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (380, 235);
        const juce::String tip ("Start listening again from here (after an edit, or on a new song).");
        const auto tipBounds = lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
        lookAndFeel.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight());
    }

private:
    HxLookAndFeel lookAndFeel;
    juce::TextButton off { "OFF" }, on { "ON" }, blue { "BLUE" }, disabled { "DISABLED" };
    juce::ComboBox combo;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "theme-snapshots");
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    RackPanel panel ("Orvane", juce::CharPointer_UTF8 ("TUBE COMPONENT MASTER ENGINE \xc2\xb7 MODEL OR-1"),
                     editorFinish());
    panel.brand = "HALVEX";
    panel.sections.add ({ { 50, 72, 300, 196 }, "Meters", true });
    panel.sections.add ({ { 366, 72, 624, 84 }, "Master target", false });
    panel.sections.add ({ { 366, 170, 624, 178 }, "Tube stage", true });
    panel.sections.add ({ { 50, 282, 300, 190 }, "Orv AI", true });
    panel.setSize (1040, 490);

    std::vector<std::pair<juce::Image, juce::String>> outputs;
    outputs.emplace_back (panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f), "rack-panel@1x.png");
    outputs.emplace_back (panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.5f), "rack-panel@1.5x.png");

    KitSheet kit;
    outputs.emplace_back (kit.createComponentSnapshot (kit.getLocalBounds(), true, 2.0f), "kit@2x.png");

    for (const auto& [image, name] : outputs)
    {
        const auto file = folder.getChildFile (name);
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    }
    return 0;
}
