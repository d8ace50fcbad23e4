// orvane-render: masters audio files offline with Orvane's processor. The work is done by the
// units in src/; this file only sets up JUCE and the interrupt handling.
#include "RenderCommand.h"

#include <juce_events/juce_events.h>

#include <csignal>

namespace
{
std::atomic<bool> interrupted { false };

void onInterrupt (int)
{
    interrupted.store (true);
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor's parameter tree expects JUCE's message manager to exist.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return render::runRenderCommand (arguments, juce::File::getCurrentWorkingDirectory(), interrupted);
}
