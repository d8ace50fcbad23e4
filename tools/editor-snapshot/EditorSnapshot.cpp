// Renders the Orvane editor into PNG files without a display:
//
//     orvane-editor-snapshot [OUTPUT-FOLDER [STATE...]]        (default folder: ./editor-snapshots)
//
// For each state it writes <state>@1x.png (1040 x 490) and <state>@1.5x.png (1560 x 735), the window
// enlarged as a user would. States (all by default):
//
//   defaults            a fresh processor, nothing playing
//   listening           Orv AI on, a song playing, the analysis still listening
//   remastered-auto     Orv AI on with auto listen: the analysis has heard a window and set the controls
//   remastered-manual   the same with auto listen off: DE-HISS and REVIVE are the user's
//   signal              Orv AI off, a loud song playing: needles, glue LEDs and tube glow
//   loudness            the Streaming mode mastering a song: short-term, integrated and held true
//                       peak against the mode's target and ceiling
//   loudness-over       the limiter off and the output raised: the true peak over the ceiling, the
//                       TRUE PEAK switch dimmed
//   update              a newer release on offer: the update pill in the top band
//   update-details      the same with the release's details panel open
//   applied-tooltip     remastered with auto listen, DRIVE's tooltip open: "Set by Orv AI"
//   readouts            every tone knob just moved by automation: the read-outs with their units
//   typed-entry         a value being typed into DRIVE
//   typed-refused       OUTPUT refusing "loud": the field shows the range
//   typed-clamped       OUTPUT after "+15" was typed: set to the end, the read-out says "max"
//   learn-moving        LEARN on from the first sample of a song: the trim on its way to a target of
//                       the user's, well above the song
//   learn-landed        the same song played on until LEARN has landed it on the target
//   compare-on          a remastered song heard through COMPARE: the input, matched to the master
//   amount-50           remastered with auto listen at AMOUNT 50 %: the amber arcs halfway
//   target-typed        a target loudness being typed into the read-out
//   focus               the keyboard focus on WARMTH after an arrow step (needs a display: run it
//                       under xvfb-run; without one the focus ring cannot be shown)
//   focus-modes         the keyboard focus on the mode row, CLUB chosen with the arrow keys (display)
//
// The processor is driven with a synthetic song (kick, bass, chords, hats and a little hiss) through
// processBlock, and the editor's tick() runs as its timer would. The update checker works in a
// temporary folder against an address nothing answers, so the user's files and the network are
// never touched.

#include "PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "update/Clock.h"
#include "update/UpdateFiles.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A few seconds of something song-like, loud enough for the analysis to accept its windows.
class SyntheticSong
{
public:
    void render (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            const auto t = (double) n / sampleRate;
            const auto beat = std::fmod (t, 0.5);
            const auto kick = std::exp (-beat * 18.0) * std::sin (juce::MathConstants<double>::twoPi *
                                                                  (48.0 + 90.0 * std::exp (-beat * 40.0)) * beat);
            const auto bass = 0.35 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t);
            double chord = 0.0;
            for (const auto f : { 220.0, 277.18, 329.63, 440.0 })
                chord += 0.08 * std::sin (juce::MathConstants<double>::twoPi * f * t);
            const auto hat = std::fmod (t + 0.25, 0.5) < 0.03 ? 0.25 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
            const auto hiss = 0.004 * (random.nextDouble() * 2.0 - 1.0);

            // The last 0.6 s of every 4 s drop to a soft pad over the hiss: the quiet passage the
            // analysis measures the hiss in.
            const auto full = std::fmod (t, 4.0) < 3.4 ? 1.0 : 0.0;
            const auto pad = full > 0.0 ? chord : 0.1 * chord;
            const auto left = 0.55 * (full * (0.8 * kick + bass + hat) + pad) + hiss;
            const auto right = 0.55 * (full * (0.8 * kick + bass + hat) + 0.9 * pad) + hiss;
            buffer.setSample (0, i, (float) left);
            buffer.setSample (1, i, (float) right);
        }
    }

private:
    juce::int64 n = 0;
    juce::Random random { 20250301 };
};

void play (OrvaneProcessor& processor, double seconds)
{
    SyntheticSong song;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = (int) std::ceil (seconds * sampleRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        song.render (buffer);
        processor.processBlock (buffer, midi);
    }
}

void set (OrvaneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Runs a widget's own animation until it rests (or for `limit` steps when it never does).
void settle (juce::Timer& widget, int limit = 200)
{
    for (int i = 0; i < limit && widget.isTimerRunning(); ++i)
        widget.timerCallback();
}

// The editor as its timers would leave it after a moment of this state.
void refresh (OrvaneEditor& editor)
{
    for (int i = 0; i < 3; ++i)
        editor.tick();

    settle (editor.getInputMeter());
    settle (editor.getOutputMeter());
    for (int i = 0; i < 60; ++i)
        editor.getTube().timerCallback();
    for (auto* knob : editor.getToneKnobs())
        settle (*knob);
    settle (editor.getDehissKnob());
    settle (editor.getReviveKnob());
}

struct State
{
    const char* description;
    std::function<void (OrvaneProcessor&)> prepare;
    bool showDetails = false;
    // Runs on the open editor at each size, just before its picture is taken.
    std::function<void (OrvaneEditor&)> show = {};
    bool needsDisplay = false; // keyboard focus needs the editor on a real desktop
};

//==============================================================================
// The states of the controls' own features: applied values, read-outs, typed entry and focus.

void remasterWithAutoListen (OrvaneProcessor& p)
{
    set (p, "mode", 2.0f);
    set (p, "orv", 1.0f);
    set (p, "orvauto", 1.0f);
    play (p, 9.5);
}

void showDriveTooltip (OrvaneEditor& editor)
{
    auto& knob = *editor.getToneKnobs()[1];
    auto& tooltips = editor.getTooltips();
    tooltips.mouseActiveAt (juce::Time::getMillisecondCounterHiRes()); // the mouse over the editor
    if (auto* tips = tooltips.getWindow())
        tips->displayTip (knob.getScreenBounds().getCentre().translated (6, 10), knob.getSlider().getTooltip());
}

// Sets each tone knob the way host automation does, and lets the pointers ease (a few frames, well
// within the time the read-outs stay).
void automateToneKnobs (OrvaneEditor& editor, OrvaneProcessor& processor)
{
    const std::pair<const char*, float> values[] = { { "input", -3.5f }, { "drive", 4.25f }, { "warmth", 62.0f },
                                                     { "bias", 20.0f },  { "mix", 85.0f },   { "output", 1.5f } };
    for (const auto& [id, value] : values)
        set (processor, id, value);
    for (auto* knob : editor.getToneKnobs())
        for (int i = 0; i < 20; ++i)
            knob->timerCallback();
}

void typeInto (HxKnob& knob, const juce::String& text, bool commit)
{
    knob.openEntry();
    if (auto* field = knob.getEntry())
        field->setText (text, false);
    if (commit)
        knob.commitEntry();
}

void focusOn (juce::Component& component)
{
    if (component.isShowing())
        component.grabKeyboardFocus();
}

const std::map<juce::String, State>& states()
{
    static const std::map<juce::String, State> all {
        { "defaults", { "a fresh processor, nothing playing", [] (OrvaneProcessor&) {} } },
        { "listening",
          { "Orv AI on, listening",
            [] (OrvaneProcessor& p)
            {
                set (p, "orv", 1.0f);
                play (p, 1.0);
            } } },
        { "remastered-auto",
          { "Orv AI on with auto listen, remastered",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 2.0f);
                set (p, "orv", 1.0f);
                set (p, "orvauto", 1.0f);
                play (p, 9.5);
            } } },
        { "remastered-manual",
          { "Orv AI on, auto listen off, remastered",
            [] (OrvaneProcessor& p)
            {
                set (p, "orv", 1.0f);
                set (p, "orvauto", 0.0f);
                set (p, "dehiss", 30.0f);
                set (p, "revive", 65.0f);
                play (p, 9.5);
            } } },
        { "signal",
          { "Orv AI off, a loud song playing",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 4.0f);
                set (p, "input", 6.0f);
                set (p, "drive", 6.5f);
                play (p, 2.0);
            } } },
        { "loudness",
          { "Streaming mode, a song playing: the loudness read-out",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 5.0f);
                set (p, "input", 3.0f);
                play (p, 8.0);
            } } },
        { "loudness-over",
          { "limiter off: the true peak over the ceiling",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 5.0f);
                set (p, "limiter", 0.0f);
                set (p, "input", -1.0f);
                set (p, "output", 1.5f);
                play (p, 8.0);
            } } },
        { "update", { "a newer release on offer", [] (OrvaneProcessor&) {} } },
        { "update-details", { "the release's details open", [] (OrvaneProcessor&) {}, true } },
        { "applied-tooltip",
          { "remastered with auto listen, DRIVE's tooltip open", remasterWithAutoListen, false, showDriveTooltip } },
        { "readouts",
          { "every tone knob just moved by automation", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e)
            { automateToneKnobs (e, *dynamic_cast<OrvaneProcessor*> (e.getAudioProcessor())); } } },
        { "typed-entry",
          { "a value being typed into DRIVE", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e) { typeInto (*e.getToneKnobs()[1], "4.25", false); } } },
        { "typed-refused",
          { "OUTPUT refusing a word", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e) { typeInto (*e.getToneKnobs()[5], "loud", true); } } },
        { "typed-clamped",
          { "OUTPUT after +15 was typed", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e)
            {
                auto& output = *e.getToneKnobs()[5];
                if (! output.isReadoutVisible())
                    typeInto (output, "+15", true);
                for (int i = 0; i < 20; ++i)
                    output.timerCallback();
            } } },
        { "learn-moving",
          { "LEARN moving the trim towards a target 5 LU above the song",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 5.0f);
                set (p, "target", -9.0f);
                set (p, "learn", 1.0f);
                play (p, 4.0);
            } } },
        { "learn-landed",
          { "LEARN landed on a target of the user's",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 5.0f);
                set (p, "target", -12.0f);
                set (p, "learn", 1.0f);
                play (p, 40.0);
            } } },
        { "compare-on",
          { "COMPARE on: the input heard, matched to the master",
            [] (OrvaneProcessor& p)
            {
                set (p, "mode", 4.0f);
                set (p, "orv", 1.0f);
                play (p, 9.5);
                p.setCompareEngaged (true);
                play (p, 3.0);
            } } },
        { "amount-50",
          { "remastered with auto listen at AMOUNT 50 %",
            [] (OrvaneProcessor& p)
            {
                set (p, "amount", 50.0f);
                remasterWithAutoListen (p);
            } } },
        { "target-typed",
          { "a target loudness being typed in the read-out", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e)
            {
                auto& target = e.getTargetControl();
                target.openEntry();
                if (auto* field = target.getEntry())
                    field->setText ("-16.5", false);
            } } },
        { "focus",
          { "the keyboard focus on WARMTH after an arrow step", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e)
            {
                auto& warmth = *e.getToneKnobs()[2];
                if (! warmth.getSlider().hasKeyboardFocus (false))
                {
                    focusOn (warmth.getSlider());
                    warmth.getSlider().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
                }
                for (int i = 0; i < 20; ++i)
                    warmth.timerCallback();
            },
            true } },
        { "focus-modes",
          { "the keyboard focus on the mode row", [] (OrvaneProcessor&) {}, false,
            [] (OrvaneEditor& e)
            {
                auto& modes = e.getModeRow();
                if (! modes.hasKeyboardFocus (false))
                {
                    focusOn (modes);
                    modes.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
                    modes.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
                }
            },
            true } },
    };
    return all;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

// Points the update checker at a private folder and a dead address; with `offer` its copy of the
// feed, fetched just now, holds a newer release.
class UpdateSandbox
{
public:
    explicit UpdateSandbox (bool offer)
    {
        folder = juce::File::createTempFile ("orvane-editor-snapshot");
        folder.createDirectory();
        setenv ("HALVEX_UPDATE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("HALVEX_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 1);
        hxupdate::pinClock (now);

        if (offer)
            hxupdate::recordAttempt (now, juce::JSON::parse (R"({ "schema": 1, "products": { "orvane": {
                "name": "Orvane", "date": "2025-03-01",
                "notes": ["Smoother needle ballistics", "Lower CPU use at 96 kHz", "Fixed a rare click on RE-LISTEN"],
                "mac": { "version": "1.3.0", "url": "https://halvex.audio/downloads/Orvane-1.3.0.dmg" } } } })"));
    }

    ~UpdateSandbox()
    {
        hxupdate::pinClock (0);
        unsetenv ("HALVEX_UPDATE_FEED");
        unsetenv ("HALVEX_UPDATE_DIR");
        folder.deleteRecursively();
    }

private:
    static constexpr juce::int64 now = 1'740'000'000'000;
    juce::File folder;
};

bool render (const juce::String& name, const State& state, const juce::File& folder)
{
    UpdateSandbox sandbox (name.startsWith ("update"));

    OrvaneProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    state.prepare (processor);

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<OrvaneEditor*> (created.get());
    if (editor == nullptr)
    {
        std::cerr << "the processor did not create an OrvaneEditor\n";
        return false;
    }

    refresh (*editor);
    if (state.showDetails && editor->getUpdatePill() != nullptr)
        editor->getUpdatePill()->showDetails();

    // Keyboard focus exists only on a real desktop.
    const auto onDesktop = state.needsDisplay && std::getenv ("DISPLAY") != nullptr;
    if (state.needsDisplay && ! onDesktop)
        std::cerr << "  " << name << ": no display, so no keyboard focus to show (run under xvfb-run)\n";
    if (onDesktop)
    {
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    }

    bool ok = true;
    for (const auto scale : { 1.0f, 1.5f })
    {
        editor->setSize (juce::roundToInt (1040.0f * scale), juce::roundToInt (490.0f * scale));
        if (state.show)
        {
            state.show (*editor);
            editor->tick(); // what the shown state changed (a mode chosen from the keyboard) reaches the read-outs
        }
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ok = ok && writePng (image, folder.getChildFile (name + (scale > 1.0f ? "@1.5x.png" : "@1x.png")));
    }

    std::cout << "  " << name << ": " << state.description << "; listen state " << processor.listenState.load()
              << "; short-term " << processor.outputShortTermLufs.load() << " LUFS, integrated "
              << processor.outputIntegratedLufs.load() << " LUFS, true peak " << processor.outputTruePeakDb.load()
              << " dBTP; learn status " << processor.learnStatus.load() << ", trim " << processor.learnedTrimDb.load()
              << " dB; compare heard " << processor.compareHeard.load() << "\n";
    if (onDesktop)
        editor->removeFromDesktop();
    processor.editorBeingDeleted (created.get());
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    // With a display, the focus states put the editor on it. A bare X server (xvfb, no window
    // manager) lacks the properties a window manager keeps, which the framework reports as X errors
    // that end the program, unless it runs as an application, when it only logs them. This tool is
    // then an application as far as the windowing is concerned (it never enters the framework's
    // application start-up, which is all the application factory is used for besides this).
    if (std::getenv ("DISPLAY") != nullptr)
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "editor-snapshots");
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    if (wanted.isEmpty())
        for (const auto& [name, state] : states())
            wanted.add (name);

    for (const auto& name : wanted)
    {
        const auto found = states().find (name);
        if (found == states().end())
        {
            std::cerr << "unknown state " << name << "; known:";
            for (const auto& [known, state] : states())
                std::cerr << " " << known;
            std::cerr << "\n";
            return 2;
        }
        if (! render (name, found->second, folder))
            return 1;
    }
    return 0;
}
