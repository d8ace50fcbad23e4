/*
 * Sets up and removes a private updates folder for one test, using environment variables. It also
 * writes and reads JSON files in that folder and builds feed text and values that tests offer to
 * the update code. pumpUntil and pumpPending drive the JUCE message loop one dispatch at a time,
 * through the system-queue step declared above. paintToImage renders a component into an image so
 * tests can check its pixels.
 */
#include "UpdateEnvironment.h"

#include "update/Clock.h"

#include <cstdlib>

namespace juce
{
// JUCE's own dispatch step (defined in juce_events); the public loop-with-time-out needs modal
// loops, which this build does not enable.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace updatetest
{
UpdateEnvironment::UpdateEnvironment (const juce::String& feedAddress)
{
    // Unique across processes, so suites running side by side never share a folder.
    dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
              .getChildFile ("orvane-updates-" + juce::Uuid().toDashedString());
    dir.createDirectory();
    // An overwrite flag of 1 replaces any value left behind by an earlier environment.
    setenv ("HALVEX_UPDATE_DIR", dir.getFullPathName().toRawUTF8(), 1);

    // An empty address unsets the feed variable, so no earlier test's value is left in place.
    if (feedAddress.isNotEmpty())
        setenv ("HALVEX_UPDATE_FEED", feedAddress.toRawUTF8(), 1);
    else
        unsetenv ("HALVEX_UPDATE_FEED");

    // Both spellings are set, since network libraries differ in which one they read.
    setenv ("no_proxy", "127.0.0.1,localhost", 1);
    setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
    // Pinned to 0 here and in the destructor, so a time pinned by an earlier test does not carry
    // over.
    hxupdate::pinClock (0);
}

UpdateEnvironment::~UpdateEnvironment()
{
    hxupdate::pinClock (0);
    unsetenv ("HALVEX_UPDATE_FEED");
    unsetenv ("HALVEX_UPDATE_DIR");
    dir.deleteRecursively();
}

void UpdateEnvironment::writeText (const juce::String& name, const juce::String& text) const
{
    file (name).replaceWithText (text);
}

juce::var UpdateEnvironment::readJson (const juce::String& name) const
{
    return juce::JSON::parse (file (name).loadFileAsString());
}

void UpdateEnvironment::writeFeedFile (const juce::var& feedValue, juce::int64 fetchedAt, juce::int64 attemptedAt) const
{
    // The var takes over the reference-counted objects, so neither one is deleted by hand.
    auto* object = new juce::DynamicObject();
    juce::var contents (object);
    auto* other = new juce::DynamicObject();
    other->setProperty ("kept", "yes");
    // The foreign key is always written, so hasForeignKey can later tell whether a writer kept it.
    object->setProperty (foreignKey, juce::var (other));

    // A zero stamp or a void feed leaves its key out of the object entirely.
    if (fetchedAt != 0)
        object->setProperty ("fetchedAt", fetchedAt);

    if (attemptedAt != 0)
        object->setProperty ("attemptedAt", attemptedAt);

    if (! feedValue.isVoid())
        object->setProperty ("feed", feedValue);

    writeText ("feed.json", juce::JSON::toString (contents));
}

juce::String feedText (const juce::String& version, bool critical, const juce::String& notesJson)
{
    // notesJson is inserted as raw JSON, so it must be valid on its own. The text also holds a
    // second product, a relative url and a hash padded with spaces.
    return R"({
  "schema": 1,
  "products": {
    "otherproduct": { "mac": { "version": "9.9.9", "url": "https://halvex.audio/other.dmg" } },
    "orvane": {
      "name": "Orvane",
      "date": "2025-03-01",
      "critical": )" +
           juce::String (critical ? "true" : "false") + R"(,
      "notes": )" +
           notesJson + R"(,
      "mac": { "version": ")" +
           version + R"(", "url": "/downloads/Orvane.dmg", "sha256": " ABCDEF ", "size": 123456 }
    }
  }
})";
}

juce::var feed (const juce::String& version, bool critical)
{
    return juce::JSON::parse (feedText (version, critical));
}

bool hasForeignKey (const juce::var& object)
{
    // Any missing level gives a void var whose text is not "yes", so the result is false.
    return object.getProperty (foreignKey, {}).getProperty ("kept", {}).toString() == "yes";
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is checked before each dispatch. A round with no pending message sleeps 1 ms
    // instead of spinning.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpPending()
{
    // Messages posted while earlier ones are being dispatched are delivered too, before the loop
    // ends.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

juce::Image paintToImage (juce::Component& component)
{
    // The size is clamped to at least 1 by 1 so a zero-sized component still gets an image; the
    // true argument clears it to transparent first.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}
} // namespace updatetest
