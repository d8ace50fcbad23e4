#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace render
{
// The progress bar on standard error and the lines printed around it. The bar is drawn only when
// enabled (standard error is a terminal and --quiet is off), by a thread of its own ten times a
// second, from counters the render jobs bump without locking.
class Progress
{
public:
    Progress (bool showBar, juce::int64 totalFrames, int totalFiles);
    ~Progress();

    std::atomic<juce::int64>& frameCounter() noexcept { return framesDone; }
    void fileFinished() noexcept { ++filesDone; }

    // Prints one line on standard output (or standard error), clearing the bar first.
    void print (const juce::String& line, bool toStandardError = false);

    // "[#######-------------]  35%  1 of 3 files", `width` characters of bar.
    static juce::String formatBar (double fraction, int filesDone, int files, int width);

    Progress (const Progress&) = delete;
    Progress& operator= (const Progress&) = delete;

private:
    void draw();
    void clear();

    const bool enabled;
    const juce::int64 total;
    const int files;
    std::atomic<juce::int64> framesDone { 0 };
    std::atomic<int> filesDone { 0 };

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool drawn = false;
    std::thread drawer;
};

// One job's share of the bar: the frames its planned passes read. Passes pass on the frames they
// read up to that share, and whatever is left of it is passed on when the job ends, so the bar
// neither stalls nor overruns when landing takes more or fewer passes than planned.
class JobProgress
{
public:
    JobProgress (std::atomic<juce::int64>* counter, juce::int64 share) noexcept
        : shared (counter)
        , left (share)
    {
    }
    ~JobProgress() { add (left); }

    void add (juce::int64 frames) noexcept
    {
        const auto n = juce::jmin (frames, left);
        left -= n;
        if (shared != nullptr)
            *shared += n;
    }

    JobProgress (const JobProgress&) = delete;
    JobProgress& operator= (const JobProgress&) = delete;

private:
    std::atomic<juce::int64>* shared;
    juce::int64 left;
};
} // namespace render
