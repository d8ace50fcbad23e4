#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

namespace hxupdate
{
// How long a caller waits for the update files' lock before it gives up. The message thread never
// waits long: a program of another of the maker's products that hangs while holding the lock must
// not freeze a host's editor, and a check that gives up simply happens at a later editor open.
namespace LockWait
{
inline constexpr int messageThreadMs = 250;
inline constexpr int fetchThreadMs = 5000;
} // namespace LockWait

// Serialises every access to the update files, between the threads of this process and between
// processes. The lock between processes is an advisory lock on "updates.lock" inside the per-user
// updates folder, so only the user's own programs share it (a lock file in a folder shared by all
// users would let anyone hold it). It is re-entrant within a thread; every wait for it is bounded.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();

    // Waits at most waitMs, and stops waiting as soon as shouldGiveUp returns true. Returns whether
    // the lock was entered; only then must exit() follow.
    bool enter (int waitMs, const std::function<bool()>& shouldGiveUp = {});
    void exit();

private:
    bool lockFile (std::chrono::steady_clock::time_point deadline, const std::function<bool()>& shouldGiveUp);
    void unlockFile();

    std::recursive_timed_mutex threads;
    int depth = 0;   // entries of the thread that holds `threads`
    int handle = -1; // the open lock file while entered

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};

// The one lock every reader and writer of the update files takes.
FileLock& fileLock();

// Enters the file lock for a scope, when it can within the wait.
class ScopedFileLock
{
public:
    explicit ScopedFileLock (int waitMs, const std::function<bool()>& shouldGiveUp = {})
        : locked (fileLock().enter (waitMs, shouldGiveUp))
    {
    }

    ~ScopedFileLock()
    {
        if (locked)
            fileLock().exit();
    }

    bool isLocked() const noexcept { return locked; }

private:
    const bool locked;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};
} // namespace hxupdate
