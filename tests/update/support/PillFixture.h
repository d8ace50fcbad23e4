#pragma once

#include "support/UpdateEnvironment.h"
#include "update/Clock.h"
#include "update/UpdatePill.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace updatetest
{
// The editor's look for the pill, with the default typeface standing in for the rack's.
inline hxupdate::Style editorStyle()
{
    hxupdate::Style s;
    s.pillFill = juce::Colour (0xffff6a1a);
    s.pillText = juce::Colours::white;
    s.cardFill = juce::Colour (0xff1c1d1f);
    s.text = juce::Colour (0xffe8dfc8);
    s.dimText = juce::Colour (0xff9a9282);
    s.accent = juce::Colour (0xffff6a1a);
    s.font = juce::Font (11.0f);
    s.cornerRadius = 3.0f;
    return s;
}

// A window-sized parent with a pill in it, and a feed on disk that was fetched just now, so no
// check is due and nothing touches the network.
class PillFixture : public ::testing::Test
{
protected:
    static constexpr juce::int64 now = 1'700'000'000'000;

    void SetUp() override
    {
        env.emplace();
        hxupdate::pinClock (now);
        window.setSize (1040, 490);
    }

    void TearDown() override
    {
        pill.reset();
        env.reset();
    }

    // Publishes a feed as if another process had just fetched it; later calls win.
    void publish (const juce::var& feedValue) { env->writeFeedFile (feedValue, now + (++publications)); }

    hxupdate::UpdatePill& makePill (const hxupdate::Style& style = editorStyle())
    {
        pill = std::make_unique<hxupdate::UpdatePill> ("orvane", "1.2.0", style);
        window.addChildComponent (*pill);
        pill->setBounds (772, 20, 96, 20);
        pill->refresh();
        return *pill;
    }

    // Makes the service pick up what was published and the pill show it.
    void reloadAndRefresh()
    {
        juce::SharedResourcePointer<hxupdate::Service>()->loadCache();
        pill->refresh();
    }

    std::optional<UpdateEnvironment> env;
    juce::Component window;
    std::unique_ptr<hxupdate::UpdatePill> pill;
    int publications = 0;
};
} // namespace updatetest
