#pragma once

#include "FileLock.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace hxupdate
{
// The per-user folder that holds "feed.json" and "state.json", shared by all of the maker's
// programs. "HALVEX_UPDATE_DIR" overrides it when it holds an absolute or home-relative path.
// The folder is created when missing.
juce::File updatesFolder();
juce::File feedFile();
juce::File stateFile();

// Reads a JSON object from a file of at most 2 MiB. A missing, oversized, unreadable or
// unparsable file, or one that does not hold an object, reads as an empty object.
juce::var readJsonObject (const juce::File& file);

enum class WriteResult
{
    written,
    tooLarge, // over what readJsonObject accepts (2 MiB, or the reader's limits): nothing written
    failed
};

// Replaces the file with the value as compact JSON. The text is written and synced to a temporary
// sibling first and then renamed over the file, so a crash or a full disk leaves either the old
// file or the new one, never a truncated mix.
WriteResult writeJsonObject (const juce::File& file, const juce::var& object);

// Both files as one reader under the file lock sees them.
struct StoredFiles
{
    juce::var feedFile; // "feed.json"
    juce::var state;    // "state.json"
};

// Reads under the file lock; nothing when the lock could not be entered within the wait.
std::optional<StoredFiles> readStoredFiles (int lockWaitMs = LockWait::messageThreadMs);
std::optional<juce::var> readFeedFile (int lockWaitMs = LockWait::messageThreadMs);
std::optional<juce::var> readState (int lockWaitMs = LockWait::messageThreadMs);

// Read-modify-write cycles under the file lock; keys other than the ones named survive.
//
// recordAttempt stamps "attemptedAt", and with a feed (a failed attempt passes void) also
// "fetchedAt" and "feed", in "feed.json". A feed that would make the file too large to read back
// is left out (the attempt is still stamped).
enum class AttemptRecord
{
    written,
    feedTooLarge,
    notWritten // the lock could not be entered, or the file could not be written
};

AttemptRecord recordAttempt (juce::int64 attemptMs, const juce::var& fetchedFeed,
                             int lockWaitMs = LockWait::fetchThreadMs, const std::function<bool()>& shouldGiveUp = {});

// Sets "skipped"/<product> to version in "state.json"; returns whether it was written.
bool recordSkippedVersion (const juce::String& product, const juce::String& version,
                           int lockWaitMs = LockWait::messageThreadMs);
} // namespace hxupdate
