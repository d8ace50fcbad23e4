#pragma once

#include "support/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace updatetest
{
// A private updates folder for one test: "HALVEX_UPDATE_DIR" points at a fresh temporary folder,
// "HALVEX_UPDATE_FEED" at the given address (or nowhere), the clock runs free and proxies are
// bypassed for the loopback server. Everything is undone on destruction.
class UpdateEnvironment
{
public:
    explicit UpdateEnvironment (const juce::String& feedAddress = {});
    ~UpdateEnvironment();

    const juce::File& folder() const noexcept { return dir; }
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

    void writeText (const juce::String& name, const juce::String& text) const;
    juce::var readJson (const juce::String& name) const;

    // Writes "feed.json" holding the given feed and time stamps (0 leaves a stamp out) and an extra
    // key of another program that every later write must keep.
    void writeFeedFile (const juce::var& feed, juce::int64 fetchedAt, juce::int64 attemptedAt = 0) const;

private:
    juce::File dir;
};

// A feed offering `version` of "orvane" for the "mac" platform, as JSON text.
juce::String feedText (const juce::String& version, bool critical = false,
                       const juce::String& notesJson = "[\"Faster meters\", \"  \", \"Fixed a crash\"]");
juce::var feed (const juce::String& version, bool critical = false);

// The extra key that writers must keep.
constexpr const char* foreignKey = "otherProgram";
bool hasForeignKey (const juce::var& object);

// Runs the message loop until the condition holds or the time-out passes.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000);

// Delivers every message already posted (callAsync, async updates, button clicks).
void pumpPending();

// Paints a component, its children included, into an image of its size.
juce::Image paintToImage (juce::Component& component);
} // namespace updatetest
