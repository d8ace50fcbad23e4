#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// The per-user folder that holds "feed.json" and "state.json", shared by all of the maker's
// programs. "HALVEX_UPDATE_DIR" overrides it when it holds an absolute or home-relative path.
// The folder is created when missing.
juce::File updatesFolder();
juce::File feedFile();
juce::File stateFile();

// Serialises every access to the update files: across processes through the named inter-process
// lock, and across the threads of this process through a critical section, because JUCE's
// InterProcessLock only counts re-entries within one process instead of making a second thread
// wait. Re-entrant; waits as long as it takes.
class FileLock
{
public:
    void enter() const;
    void exit() const;

    using ScopedLockType = juce::GenericScopedLock<FileLock>;

private:
    juce::CriticalSection threads;
    mutable juce::InterProcessLock processes { "HalvexUpdatesState" };
};

FileLock& fileLock();

// Reads a JSON object from a file of at most 2 MiB. A missing, oversized, unreadable or
// unparsable file, or one that does not hold an object, reads as an empty object.
juce::var readJsonObject (const juce::File& file);

// Replaces the file with the value as compact JSON. The text is written and synced to a temporary
// sibling first and then renamed over the file, so a crash or a full disk leaves either the old
// file or the new one, never a truncated mix. Text over the 2 MiB that readJsonObject accepts is
// not written. Returns false when nothing was replaced.
bool writeJsonObject (const juce::File& file, const juce::var& object);

// "state.json" and "feed.json", each read under the file lock.
juce::var readState();
juce::var readFeedFile();

// The version the user chose to skip for a product, or empty.
juce::String skippedVersion (const juce::String& product);

// Read-modify-write cycles under the file lock; keys other than the ones named survive.
// recordAttempt stamps "attemptedAt", and with a feed (a failed attempt passes void) also
// "fetchedAt" and "feed", in "feed.json". Returns whether the feed was stored.
bool recordAttempt (juce::int64 attemptMs, const juce::var& fetchedFeed);

// Sets "skipped"/<product> to version in "state.json".
void recordSkippedVersion (const juce::String& product, const juce::String& version);
} // namespace hxupdate
