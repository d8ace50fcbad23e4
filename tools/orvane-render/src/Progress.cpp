#include "Progress.h"

#include <cstdio>

namespace render
{
Progress::Progress (bool showBar, juce::int64 totalFrames, int totalFiles)
    : enabled (showBar)
    , total (juce::jmax ((juce::int64) 1, totalFrames))
    , files (totalFiles)
{
    if (! enabled)
        return;
    drawer = std::thread (
        [this]
        {
            std::unique_lock lock (mutex);
            while (! stopping)
            {
                draw();
                wake.wait_for (lock, std::chrono::milliseconds (100));
            }
            clear();
        });
}

Progress::~Progress()
{
    {
        const std::lock_guard lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    if (drawer.joinable())
        drawer.join();
}

juce::String Progress::formatBar (double fraction, int done, int count, int width)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const auto filled = (int) (fraction * width);
    return "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled) +
           "] " + juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) + "%  " + juce::String (done) + " of " +
           juce::String (count) + (count == 1 ? " file" : " files");
}

// Both run with `mutex` held.
void Progress::draw()
{
    const auto fraction = (double) framesDone.load() / (double) total;
    std::fprintf (stderr, "\r%s\033[K", formatBar (fraction, filesDone.load(), files, 30).toRawUTF8());
    std::fflush (stderr);
    drawn = true;
}

void Progress::clear()
{
    if (! drawn)
        return;
    std::fputs ("\r\033[K", stderr);
    std::fflush (stderr);
    drawn = false;
}

void Progress::print (const juce::String& line, bool toStandardError)
{
    const std::lock_guard lock (mutex);
    if (enabled)
        clear();
    auto* stream = toStandardError ? stderr : stdout;
    std::fprintf (stream, "%s\n", line.toRawUTF8());
    std::fflush (stream);
}
} // namespace render
