#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace updatetest
{
// A log that two processes append lines to: each line is one write to a file opened for appending,
// so lines never tear and their order is the order the writes happened in.
void appendLine (const juce::File& log, const juce::String& line);

// Waits until the log holds the line; false after a minute without it (the other side is gone).
bool waitForLine (const juce::File& log, const juce::String& line);

// Turns of two processes at the update files, forced to contend: each asks for the file lock only
// while the other holds it, and each holder keeps the lock until it has seen the other ask. Turn i
// logs "want <name> <i>" before it asks, then "enter <name> <i>" and "exit <name> <i>" inside the
// lock, around a write of both files: "skipped"/<name>-<i> = "1.<i>" in "state.json", and an
// attempt at time <stampBase> + i in "feed.json" (with a feed of version 1.3.<i> when
// withFeed). The side that goes first takes turn 0 on its own. Returns false when a wait or a
// write failed.
struct Turns
{
    juce::String name, otherName;
    int count = 0;
    bool goesFirst = false;
    juce::int64 stampBase = 0;
    bool withFeed = false;
};

bool takeTurns (const Turns& turns, const juce::File& log);

// Holds the update files' lock of a folder from another process until released, so that a test
// can watch what this process does meanwhile. Released on destruction at the latest.
class LockHolder
{
public:
    explicit LockHolder (const juce::File& updatesFolder);
    ~LockHolder();

    // Whether the other process has the lock (false when it never got it).
    bool isHolding() const noexcept { return holding; }
    void release();

    // A safety net for a test step that must not block: if it has not finished within a minute,
    // the lock is released (so the step can end) and the step counts as having waited without bound.
    class Watchdog
    {
    public:
        explicit Watchdog (LockHolder& holder);
        ~Watchdog();

        // Ends the watch; true when the step finished before the watchdog had to step in.
        bool finish();

    private:
        LockHolder& holder;
        std::atomic<bool> finished { false }, didFire { false };
        std::thread thread;
    };

private:
    juce::File markers;
    juce::ChildProcess process;
    bool holding = false;
};
} // namespace updatetest
