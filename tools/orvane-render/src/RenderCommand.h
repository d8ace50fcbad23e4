#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace render
{
enum ExitCode
{
    exitSuccess = 0,
    exitFileFailed = 1,
    exitBadCommandLine = 2,
    exitInterrupted = 130
};

// The whole program: parses the arguments, checks the settings and files, renders the jobs on
// -j threads and writes the report. Relative paths are taken from `workingFolder`. Setting
// `cancelled` (from a signal handler) stops the jobs between two blocks and removes their
// unfinished files. Returns the exit status.
int runRenderCommand (const juce::StringArray& arguments, const juce::File& workingFolder,
                      const std::atomic<bool>& cancelled);
} // namespace render
