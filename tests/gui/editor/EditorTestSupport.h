#pragma once

#include "PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "update/Clock.h"
#include "update/UpdateFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace EditorTest
{
// Sets an environment variable for the lifetime of the object, then puts back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

// Every editor builds an update pill, whose service reads and writes the update files and may
// fetch the feed. Here the files live in a fresh temporary folder, the feed address is one nothing
// answers, and the clock stands still; all of it is undone on destruction.
class UpdateSandbox
{
public:
    static constexpr juce::int64 now = 1'700'000'000'000;

    UpdateSandbox()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvane-editor-" + juce::Uuid().toDashedString());
        folder.createDirectory();
        directory.emplace ("HALVEX_UPDATE_DIR", folder.getFullPathName());
        feed.emplace ("HALVEX_UPDATE_FEED", "http://127.0.0.1:9/updates.json");
        hxupdate::pinClock (now);
    }

    ~UpdateSandbox()
    {
        hxupdate::pinClock (0);
        feed.reset();
        directory.reset();
        folder.deleteRecursively();
    }

    // Stores a feed offering `version` of Orvane as if it had been fetched at `fetchedAt` (just now
    // by default, so no fetch is due); a service adopts it only when it is newer than the one it holds.
    void offer (const juce::String& version, juce::int64 fetchedAt = now) const
    {
        const auto text = R"({ "schema": 1, "products": { "orvane": { "name": "Orvane", "notes": ["Faster meters"],
            "mac": { "version": ")" +
                          version + R"(", "url": "https://halvex.audio/downloads/Orvane.dmg" } } } })";
        hxupdate::recordAttempt (fetchedAt, juce::JSON::parse (text));
    }

    // A fetched feed that offers nothing newer.
    void offerNothing() const { offer ("1.0.0"); }

    juce::File folder;

private:
    std::optional<ScopedEnvironment> directory, feed;
};

// Delivers every message already posted to this (the message) thread.
inline void dispatchPending()
{
    WidgetTest::dispatchPendingMessages();
}

inline void setParameter (OrvaneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A processor with its editor open, the way a host shows it.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<UpdateSandbox>();
        sandbox->offerNothing();
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
        sandbox.reset();
    }

    void openEditor() { editor.reset (dynamic_cast<OrvaneEditor*> (processor.createEditorIfNeeded())); }

    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    std::unique_ptr<UpdateSandbox> sandbox;
    OrvaneProcessor processor;
    std::unique_ptr<OrvaneEditor> editor;
};
} // namespace EditorTest
