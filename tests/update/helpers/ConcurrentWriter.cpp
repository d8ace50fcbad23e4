// Writes the update files in a loop, as another of the maker's programs would, so a test can check
// that two processes updating them at once lose nothing.
//
//   orvane_update_writer <updates folder> <key prefix> <count>
//
// Sets "skipped"/<prefix><i> in "state.json" and records a failed fetch attempt in "feed.json",
// <count> times each. Exits with 0 when every write went through the normal path.

#include "update/UpdateFiles.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    setenv ("HALVEX_UPDATE_DIR", argv[1], 1);
    const juce::String prefix (argv[2]);
    const auto count = juce::String (argv[3]).getIntValue();

    for (int i = 0; i < count; ++i)
    {
        hxupdate::recordSkippedVersion (prefix + juce::String (i), "1." + juce::String (i));
        hxupdate::recordAttempt (1000 + i, {});
    }

    return 0;
}
