#include "FileLock.h"

#include "UpdateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hxupdate
{
namespace
{
using Clock = std::chrono::steady_clock;

// How often a waiter looks again. Short, so a waiter gets its turn between the holder's cycles.
constexpr auto pollInterval = std::chrono::milliseconds (2);

bool givesUp (const std::function<bool()>& shouldGiveUp)
{
    return shouldGiveUp != nullptr && shouldGiveUp();
}
} // namespace

FileLock::~FileLock()
{
    if (handle >= 0)
        ::close (handle);
}

bool FileLock::enter (int waitMs, const std::function<bool()>& shouldGiveUp)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));

    // Another thread of this process holds it for one short read or write at most; waiting in
    // slices lets a stop request end the wait early.
    while (! threads.try_lock_for (pollInterval))
        if (Clock::now() >= deadline || givesUp (shouldGiveUp))
            return false;

    if (depth > 0)
    {
        ++depth;
        return true;
    }

    if (! lockFile (deadline, shouldGiveUp))
    {
        threads.unlock();
        return false;
    }

    depth = 1;
    return true;
}

void FileLock::exit()
{
    if (--depth == 0)
        unlockFile();

    threads.unlock();
}

bool FileLock::lockFile (Clock::time_point deadline, const std::function<bool()>& shouldGiveUp)
{
    // Opened afresh for each entry: the updates folder can change with the environment. Not
    // inherited by programs we start (a browser), which would otherwise keep the lock alive.
    const auto path = updatesFolder().getChildFile ("updates.lock").getFullPathName();
    handle = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    // Without a lock file (an unwritable folder) the files cannot be written either; reading them
    // unlocked is safe, as every writer replaces a file whole.
    if (handle < 0)
        return true;

    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
            return true;

        const auto error = errno;

        if (error == EINTR)
            continue;

        // A file system without locks: go on unlocked, as above.
        if (error != EWOULDBLOCK)
            return true;

        if (Clock::now() >= deadline || givesUp (shouldGiveUp))
        {
            ::close (handle);
            handle = -1;
            return false;
        }

        std::this_thread::sleep_for (pollInterval);
    }
}

void FileLock::unlockFile()
{
    if (handle < 0)
        return;

    // Closing the only descriptor of the open file releases its lock.
    ::close (handle);
    handle = -1;
}

FileLock& fileLock()
{
    static FileLock lock;
    return lock;
}
} // namespace hxupdate
