#include "FileCommit.h"

#if JUCE_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#endif

namespace render
{
juce::String fileError (const juce::File& file, const juce::String& reason)
{
    return file.getFullPathName() + ": " + reason;
}

juce::Result moveIntoPlace (const juce::File& temporary, const juce::File& destination, bool overwrite)
{
    if (! overwrite)
    {
#if JUCE_LINUX
        // The kernel refuses atomically when the destination exists; some file systems cannot do
        // this (EINVAL), and there a check just before the rename has to do.
        if (::renameat2 (AT_FDCWD, temporary.getFullPathName().toRawUTF8(), AT_FDCWD,
                         destination.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
            return juce::Result::ok();
        if (errno == EEXIST)
            return juce::Result::fail (fileError (destination, "already exists (use --force to replace it)"));
        if (errno != EINVAL && errno != ENOSYS)
            return juce::Result::fail (
                fileError (destination, "cannot be written: " + juce::String (strerror (errno))));
#endif
        if (destination.exists())
            return juce::Result::fail (fileError (destination, "already exists (use --force to replace it)"));
    }

    if (destination.isDirectory())
        return juce::Result::fail (fileError (destination, "is a folder"));
    if (! temporary.moveFileTo (destination))
        return juce::Result::fail (fileError (destination, "cannot be written"));
    return juce::Result::ok();
}

juce::Result writeTextFile (const juce::File& destination, const juce::String& text, bool overwrite)
{
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (stream.failedToOpen() || ! stream.writeText (text, false, false, nullptr))
            return juce::Result::fail (fileError (destination, "cannot be written"));
        stream.flush();
        if (stream.getStatus().failed())
            return juce::Result::fail (
                fileError (destination, "cannot be written: " + stream.getStatus().getErrorMessage()));
    }
    return moveIntoPlace (temporary.getFile(), destination, overwrite);
}
} // namespace render
