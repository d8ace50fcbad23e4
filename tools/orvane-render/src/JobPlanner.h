#pragma once

#include "RenderJob.h"

namespace render
{
struct JobPlan
{
    std::vector<RenderJob> jobs;
    std::vector<AudioFileInfo> inputs; // parallel to `jobs`
    juce::File folderToCreate;         // the output folder, when it does not exist yet
};

// Maps the inputs to their outputs and checks everything that can be checked before a single
// sample is rendered: every input opens as mono or stereo WAV, AIFF or FLAC; every output has a
// format that can store the chosen samples, sits in an existing folder, is not an input, is not
// claimed twice and, without --force, does not exist yet. So a bad batch writes nothing.
// Relative paths are taken from `workingFolder`.
juce::Result planJobs (const Options& options, const juce::File& workingFolder, JobPlan& plan);
} // namespace render
