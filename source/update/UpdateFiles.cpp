#include "UpdateFiles.h"

#include "JsonText.h"
#include "JsonWriter.h"

namespace hxupdate
{
namespace
{
constexpr juce::int64 maxFileBytes = 2 * 1024 * 1024;

juce::var emptyObject()
{
    return juce::var (new juce::DynamicObject());
}

bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

juce::File siblingForWriting (const juce::File& file)
{
    return file.getSiblingFile ("." + file.getFileName() + "." + juce::Uuid().toDashedString() + ".tmp");
}
} // namespace

juce::File updatesFolder()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("HALVEX_UPDATE_DIR", {}).trim();

    if (custom.startsWithChar ('~') || custom.startsWithChar ('/'))
    {
        const juce::File folder (custom);

        if (! folder.isDirectory())
            folder.createDirectory();

        return folder;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Application Support/Halvex/Updates");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File feedFile()
{
    return updatesFolder().getChildFile ("feed.json");
}

juce::File stateFile()
{
    return updatesFolder().getChildFile ("state.json");
}

void FileLock::enter() const
{
    threads.enter();
    processes.enter (-1);
}

void FileLock::exit() const
{
    processes.exit();
    threads.exit();
}

FileLock& fileLock()
{
    static FileLock lock;
    return lock;
}

juce::var readJsonObject (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return emptyObject();

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return emptyObject();

    // Bounded even if the file grew since its size was taken.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);

    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return emptyObject();

    auto parsed = parseJson (bytes);
    return isObject (parsed) ? parsed : emptyObject();
}

bool writeJsonObject (const juce::File& file, const juce::var& object)
{
    // What could not be read back is not written: it would only replace a good file with one that
    // reads as empty.
    auto text = toCompactJson (object);
    text += '\n';

    if ((juce::int64) text.size() > maxFileBytes)
        return false;

    const juce::TemporaryFile temporary (file, siblingForWriting (file));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        out.setPosition (0);
        out.truncate();

        if (! out.write (text.data(), text.size()))
            return false;

        out.flush(); // syncs, so the rename below never publishes a file whose data is not on disk

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

juce::var readState()
{
    const FileLock::ScopedLockType locked (fileLock());
    return readJsonObject (stateFile());
}

juce::var readFeedFile()
{
    const FileLock::ScopedLockType locked (fileLock());
    return readJsonObject (feedFile());
}

juce::String skippedVersion (const juce::String& product)
{
    if (product.isEmpty())
        return {};

    return readState().getProperty ("skipped", {}).getProperty (product, {}).toString();
}

bool recordAttempt (juce::int64 attemptMs, const juce::var& fetchedFeed)
{
    const FileLock::ScopedLockType locked (fileLock());
    const auto file = feedFile();
    auto contents = readJsonObject (file);
    auto* object = contents.getDynamicObject();

    object->setProperty ("attemptedAt", attemptMs);

    if (! fetchedFeed.isVoid())
    {
        // A feed too large to keep is not kept; the attempt is still stamped, so it is not
        // fetched again at every editor open.
        juce::var withFeed (new juce::DynamicObject (*object)); // shares the members' values
        withFeed.getDynamicObject()->setProperty ("fetchedAt", attemptMs);
        withFeed.getDynamicObject()->setProperty ("feed", fetchedFeed);

        if (writeJsonObject (file, withFeed))
            return true;
    }

    writeJsonObject (file, contents);
    return false;
}

void recordSkippedVersion (const juce::String& product, const juce::String& version)
{
    if (product.isEmpty())
        return;

    const FileLock::ScopedLockType locked (fileLock());
    const auto file = stateFile();
    auto state = readJsonObject (file);
    auto skipped = state.getProperty ("skipped", {});

    if (! isObject (skipped))
    {
        skipped = emptyObject();
        state.getDynamicObject()->setProperty ("skipped", skipped);
    }

    skipped.getDynamicObject()->setProperty (product, version);
    writeJsonObject (file, state);
}
} // namespace hxupdate
