/*
 * Provides helpers for tests where two processes contend for the update files' lock. One helper is
 * a shared log of lines, each written with a single append. Another is a turn protocol that forces
 * two sides to ask for the lock only while the other side holds it. The third is LockHolder, which
 * runs a separate writer program in "hold" mode. Every wait polls once a millisecond for up to
 * patienceMs. LockHolder passes the child the paths of two marker files in a sibling folder: it
 * waits for "held" to appear, and it creates "release" to let the child go, which Watchdog also
 * does from its own thread when a step runs too long.
 */
#include "LockContention.h"

#include "update/UpdateFiles.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#ifndef ORVANE_UPDATE_WRITER
// Falls back to an empty program name when the build does not define the writer's path.
#define ORVANE_UPDATE_WRITER ""
#endif

namespace updatetest
{
namespace
{
// Long enough for any loaded machine, short enough that a broken protocol ends the test.
constexpr int patienceMs = 60000;

// Builds the feed value by parsing JSON text with the version spliced in.
juce::var feedOfVersion (const juce::String& version)
{
    return juce::JSON::parse (R"({"schema": 1, "products": {"orvane": {"mac": {"version": ")" + version +
                              R"(", "url": "https://halvex.audio/o.dmg"}}}})");
}

// Returns true at once if the condition already holds; otherwise checks once a millisecond on the
// steady clock and returns false after patienceMs.
bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}
} // namespace

void appendLine (const juce::File& log, const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    // Opens, writes and closes for each line, so no buffered state is shared with the other
    // process. If the file cannot be opened, the line is dropped.
    const auto handle = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);

    if (handle < 0)
        return;

    [[maybe_unused]] const auto written = ::write (handle, text.data(), text.size());
    ::close (handle);
}

bool waitForLine (const juce::File& log, const juce::String& line)
{
    // Rereads the whole log on each check and needs an exact whole line, so "enter a 1" does not
    // match "enter a 10".
    return waitFor ([&] { return juce::StringArray::fromLines (log.loadFileAsString()).contains (line); });
}

bool takeTurns (const Turns& t, const juce::File& log)
{
    const auto tag = [] (const juce::String& name, int turn) { return name + " " + juce::String (turn); };

    for (int i = 0; i < t.count; ++i)
    {
        // Ask only while the other side holds the lock: after it entered its turn before ours.
        const auto othersTurn = t.goesFirst ? i - 1 : i;

        if (othersTurn >= 0 && ! waitForLine (log, "enter " + tag (t.otherName, othersTurn)))
            return false;

        appendLine (log, "want " + tag (t.name, i));
        // The lock is held until locked leaves scope at the end of the iteration, after "exit" is
        // logged.
        const hxupdate::ScopedFileLock locked (patienceMs);

        if (! locked.isLocked())
            return false;

        appendLine (log, "enter " + tag (t.name, i));

        // Hold on until the other side is waiting for the lock.
        const auto othersNext = t.goesFirst ? i : i + 1;

        // On the last turn there is no later "want" to wait for; othersNext reaches count and the
        // wait is skipped.
        if (othersNext < t.count && ! waitForLine (log, "want " + tag (t.otherName, othersNext)))
            return false;

        // For name "a" at turn 2, this writes the key "a-2" with "1.2", and an attempt stamped
        // stampBase + 2 with a feed of 1.3.2.
        const auto skipped =
            hxupdate::recordSkippedVersion (t.name + "-" + juce::String (i), "1." + juce::String (i), patienceMs);
        const auto attempt = hxupdate::recordAttempt (
            t.stampBase + i, t.withFeed ? feedOfVersion ("1.3." + juce::String (i)) : juce::var(), patienceMs);

        if (! skipped || attempt != hxupdate::AttemptRecord::written)
            return false;

        appendLine (log, "exit " + tag (t.name, i));
    }

    return true;
}

LockHolder::LockHolder (const juce::File& updatesFolder)
    : markers (updatesFolder.getSiblingFile (updatesFolder.getFileName() + "-holder-" + juce::Uuid().toDashedString()))
{
    markers.createDirectory();
    const auto held = markers.getChildFile ("held");

    // holding becomes true only when the child starts and "held" appears within patienceMs; a
    // failed start leaves it false.
    if (process.start (juce::StringArray { ORVANE_UPDATE_WRITER, "hold", updatesFolder.getFullPathName(),
                                           held.getFullPathName(), markers.getChildFile ("release").getFullPathName() },
                       0))
        holding = waitFor ([&] { return held.existsAsFile(); });
}

LockHolder::~LockHolder()
{
    // Creates the release marker first so the child can end, waits up to patienceMs for it, and
    // then removes the markers.
    release();
    process.waitForProcessToFinish (patienceMs);
    markers.deleteRecursively();
}

void LockHolder::release()
{
    markers.getChildFile ("release").create();
}

LockHolder::Watchdog::Watchdog (LockHolder& h)
    : holder (h)
    , thread (
          [this]
          {
              // If finish has not been called within patienceMs, the watchdog records that it
              // fired and releases the lock, so a step blocked on the lock can return.
              if (! waitFor ([this] { return finished.load(); }))
              {
                  didFire = true;
                  holder.release();
              }
          })
{
}

LockHolder::Watchdog::~Watchdog()
{
    finish();
}

// A second call, such as the destructor's after an explicit one, finds the thread already joined
// and returns the same answer.
bool LockHolder::Watchdog::finish()
{
    finished = true;

    if (thread.joinable())
        thread.join();

    return ! didFire.load();
}
} // namespace updatetest
