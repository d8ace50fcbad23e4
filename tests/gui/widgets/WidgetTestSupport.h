#pragma once

#include "support/MouseEvents.h"
#include "support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

// The JUCE message loop's own dispatcher (declared in JUCE's sources, not its headers): it lets a
// test deliver what other threads posted to the message thread, without waiting on real time.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace WidgetTest
{
// A processor with one parameter of each kind the widgets bind to.
class Processor : public StubProcessor
{
public:
    Processor()
        : apvts (*this, nullptr, "WidgetTest", layout())
    {
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *apvts.getParameter (id); }

    const juce::String getName() const override { return "WidgetTest"; }

    juce::AudioProcessorValueTreeState apvts;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Range = juce::NormalisableRange<float>;
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                            Range { -12.0f, 12.0f, 0.1f }, 0.0f),
               std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                            Range { 0.0f, 100.0f, 0.1f }, 50.0f),
               std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                            Range { 0.0f, 1.0f }, 0.0f),
               std::make_unique<juce::AudioParameterChoice> (
                   juce::ParameterID { "mode", 1 }, "Mode",
                   juce::StringArray { "CD", "Instagram", "Radio", "Vinyl", "Club", "Streaming" }, 0),
               std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switch", 1 }, "Switch", false));
        return l;
    }
};

// Delivers everything other threads have posted to the message thread so far.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Sets a parameter the way a host's automation does: from another thread, notifying listeners there.
inline void automateFromAnotherThread (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    std::thread host ([&] { parameter.setValueNotifyingHost (normalisedValue); });
    host.join();
}

// A mouse event at `position` in `component`'s coordinates.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    return mouseEventAt (component, position, clicks);
}

// A whole press: down at `from`, up at `to`.
inline void click (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    component.mouseDown (mouseAt (component, from));
    component.mouseUp (mouseAt (component, to));
}
} // namespace WidgetTest
