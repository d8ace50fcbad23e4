/*
 * Locates the per-user updates folder and reads and writes its two JSON files. Reads are capped at
 * 2 MiB and fall back to an empty object. Writes serialise with toCompactJson, refuse text the
 * reader would reject, and replace the file through a uniquely named temporary sibling. The public
 * read and record functions each hold a ScopedFileLock across their whole read or
 * read-modify-write. When that lock cannot be entered within the wait, they return nothing or a
 * not-written result.
 */
#include "UpdateFiles.h"

#include "JsonText.h"
#include "JsonWriter.h"

namespace hxupdate
{
namespace
{
// 2 × 1024 × 1024 = 2,097,152 bytes.
constexpr juce::int64 maxFileBytes = 2 * 1024 * 1024;

juce::var emptyObject()
{
    // Every failure path yields a fresh object, so callers can set properties on it without a null
    // check; recordAttempt and recordSkippedVersion rely on this.
    return juce::var (new juce::DynamicObject());
}

bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

juce::File siblingForWriting (const juce::File& file)
{
    // The leading dot hides the file, and the random UUID keeps two concurrent writers from
    // sharing one temporary name.
    return file.getSiblingFile ("." + file.getFileName() + "." + juce::Uuid().toDashedString() + ".tmp");
}
} // namespace

juce::File updatesFolder()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("HALVEX_UPDATE_DIR", {}).trim();

    // Only a value starting with '~' or '/' is taken. A relative or empty value falls back to the
    // default folder.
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

juce::var readJsonObject (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return emptyObject();

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return emptyObject();

    // Bounded even if the file grew since its size was taken.
    juce::MemoryBlock bytes;
    // Asking for one byte more than the limit reveals a file that grew past it after the size
    // check.
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);

    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return emptyObject();

    auto parsed = parseJson (bytes);
    // Valid JSON that is not an object, such as an array or a number, also reads as empty.
    return isObject (parsed) ? parsed : emptyObject();
}

WriteResult writeJsonObject (const juce::File& file, const juce::var& object)
{
    // What could not be read back is not written: it would only replace a good file with one that
    // reads as empty.
    auto text = toCompactJson (object);
    text += '\n';

    // The acceptance check catches what the size cannot, such as an object with more distinct keys
    // than JsonLimits::maxKeys.
    if ((juce::int64) text.size() > maxFileBytes || ! isAcceptedJson (text.data(), text.size()))
        return WriteResult::tooLarge;

    const juce::TemporaryFile temporary (file, siblingForWriting (file));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return WriteResult::failed;

        out.setPosition (0);
        // Positioning at the start and truncating makes the temporary hold exactly this text, even
        // if something already exists under its name.
        out.truncate();

        if (! out.write (text.data(), text.size()))
            return WriteResult::failed;

        out.flush(); // syncs, so the rename below never publishes a file whose data is not on disk

        if (out.getStatus().failed())
            return WriteResult::failed;
    }

    // If any step above fails, the TemporaryFile is destroyed unmoved, and the target keeps its
    // old contents.
    return temporary.overwriteTargetFileWithTemporary() ? WriteResult::written : WriteResult::failed;
}

std::optional<StoredFiles> readStoredFiles (int lockWaitMs)
{
    // Holding one lock across both reads gives a consistent pair that no other writer can change
    // in between.
    const ScopedFileLock locked (lockWaitMs);

    if (! locked.isLocked())
        return std::nullopt;

    return StoredFiles { readJsonObject (feedFile()), readJsonObject (stateFile()) };
}

std::optional<juce::var> readFeedFile (int lockWaitMs)
{
    const ScopedFileLock locked (lockWaitMs);

    if (! locked.isLocked())
        return std::nullopt;

    return readJsonObject (feedFile());
}

std::optional<juce::var> readState (int lockWaitMs)
{
    const ScopedFileLock locked (lockWaitMs);

    if (! locked.isLocked())
        return std::nullopt;

    return readJsonObject (stateFile());
}

AttemptRecord recordAttempt (juce::int64 attemptMs, const juce::var& fetchedFeed, int lockWaitMs,
                             const std::function<bool()>& shouldGiveUp)
{
    const ScopedFileLock locked (lockWaitMs, shouldGiveUp);

    if (! locked.isLocked())
        return AttemptRecord::notWritten;

    const auto file = feedFile();
    // Reading under the same lock that covers the write keeps any other keys that other programs
    // stored.
    auto contents = readJsonObject (file);
    auto* object = contents.getDynamicObject();
    object->setProperty ("attemptedAt", attemptMs);

    if (! fetchedFeed.isVoid())
    {
        // The copy leaves `contents` without the new feed, so the fallback below can still write
        // just the stamp, keeping whatever feed it already held.
        juce::var withFeed (new juce::DynamicObject (*object)); // shares the members' values
        withFeed.getDynamicObject()->setProperty ("fetchedAt", attemptMs);
        withFeed.getDynamicObject()->setProperty ("feed", fetchedFeed);

        const auto result = writeJsonObject (file, withFeed);

        if (result != WriteResult::tooLarge)
            return result == WriteResult::written ? AttemptRecord::written : AttemptRecord::notWritten;

        // Too large to keep: the attempt is still stamped, so the feed is not fetched again at
        // every editor open.
        writeJsonObject (file, contents);
        return AttemptRecord::feedTooLarge;
    }

    return writeJsonObject (file, contents) == WriteResult::written ? AttemptRecord::written
                                                                    : AttemptRecord::notWritten;
}

bool recordSkippedVersion (const juce::String& product, const juce::String& version, int lockWaitMs)
{
    if (product.isEmpty())
        return false;

    const ScopedFileLock locked (lockWaitMs);

    if (! locked.isLocked())
        return false;

    const auto file = stateFile();
    auto state = readJsonObject (file);
    auto skipped = state.getProperty ("skipped", {});

    // A "skipped" that is not an object is replaced, and whatever it held is lost.
    if (! isObject (skipped))
    {
        skipped = emptyObject();
        state.getDynamicObject()->setProperty ("skipped", skipped);
    }

    skipped.getDynamicObject()->setProperty (product, version);
    return writeJsonObject (file, state) == WriteResult::written;
}
} // namespace hxupdate
