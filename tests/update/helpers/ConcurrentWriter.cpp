// Another of the maker's programs at the update files, for the tests that need a second process:
//
//   orvane_update_writer contend <updates folder> <log> <name> <other name> <turns> <first 0|1>
//                                <stamp base> <with feed 0|1>
//       takes turns at writing both files with the test process (see updatetest::takeTurns);
//   orvane_update_writer hold <updates folder> <held marker> <release marker>
//       holds the files' lock, creates the held marker and lets go once the release marker exists.
//
// Exits with 0 when everything went through, 1 when a wait or a write failed, 2 for bad arguments.

#include "support/LockContention.h"
#include "update/FileLock.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() < 2)
        return 2;

    setenv ("HALVEX_UPDATE_DIR", args[1].toRawUTF8(), 1);

    if (args[0] == "contend" && args.size() == 9)
    {
        updatetest::Turns turns;
        turns.name = args[3];
        turns.otherName = args[4];
        turns.count = args[5].getIntValue();
        turns.goesFirst = args[6] == "1";
        turns.stampBase = args[7].getLargeIntValue();
        turns.withFeed = args[8] == "1";
        return updatetest::takeTurns (turns, juce::File (args[2])) ? 0 : 1;
    }

    if (args[0] == "hold" && args.size() == 4)
    {
        const hxupdate::ScopedFileLock locked (60000);

        if (! locked.isLocked())
            return 1;

        juce::File (args[2]).create();
        const juce::File release (args[3]);

        for (int waitedMs = 0; ! release.exists(); waitedMs += 5)
        {
            if (waitedMs > 120000)
                return 1;

            juce::Thread::sleep (5);
        }

        return 0;
    }

    return 2;
}
