#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every suite runs with JUCE initialised (a message manager on this thread), as in a host, and with
// the update checker of any editor it opens kept away from the user's files and the network: its
// folder is a fresh temporary one and its feed an address nothing answers. A caller's own settings
// of the two variables win.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::File updates;
    if (std::getenv ("HALVEX_UPDATE_DIR") == nullptr)
    {
        updates = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvane-test-updates-" + juce::Uuid().toDashedString());
        updates.createDirectory();
        setenv ("HALVEX_UPDATE_DIR", updates.getFullPathName().toRawUTF8(), 1);
    }
    setenv ("HALVEX_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 0);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    if (updates != juce::File())
        updates.deleteRecursively();
    return result;
}
