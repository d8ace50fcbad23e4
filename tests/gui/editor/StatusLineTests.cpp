#include "gui/editor/StatusLine.h"

#include <gtest/gtest.h>

namespace
{
const StatusLine::Analysis heard { 2, 9.83f, -52.4f, 34.6f, 20.2f, 2.4f, 55.4f };

const juce::String remasteredFirstLine = "REMASTERED  -  crest 9.8 dB  -  hiss -52 dB\n";

struct StatusCase
{
    const char* name;
    bool orv, autoListen;
    int listenState;
    juce::String text;
};

const StatusCase statusCases[] = {
    { "off, whatever the analysis says", false, true, 2,
      "ORV AI is off: the tube stage and the target mode do the work." },
    { "off and idle", false, false, 0, "ORV AI is off: the tube stage and the target mode do the work." },
    { "listening", true, true, 1,
      "LISTENING...  play the loudest part of the song (the chorus); it keeps following the loudest section" },
    { "listening, manual", true, false, 1,
      "LISTENING...  play the loudest part of the song (the chorus); it keeps following the loudest section" },
    { "remastered, auto", true, true, 2,
      remasteredFirstLine + "auto: de-hiss 35  -  revive 20  -  drive 2.4  -  warmth 55" },
    { "remastered, manual", true, false, 2, remasteredFirstLine + "manual: set DE-HISS and REVIVE" },
    { "ready", true, true, 0, "READY" },
    { "an unknown state", true, true, 7, "READY" },
    { "a negative state", true, false, -1, "READY" },
};

TEST (StatusLine, TextFollowsTheSwitchesAndTheListenState)
{
    for (const auto& c : statusCases)
    {
        auto analysis = heard;
        analysis.listenState = c.listenState;
        EXPECT_EQ (StatusLine::text (c.orv, c.autoListen, analysis), c.text) << c.name;
    }
}

TEST (StatusLine, NumbersArePrintedAsPrintfWould)
{
    struct NumberCase
    {
        float crest, hiss, drive;
        const char* firstLine;
        const char* driveText;
    };
    const NumberCase cases[] = {
        { 9.83f, -52.4f, 2.4f, "crest 9.8 dB  -  hiss -52 dB", "drive 2.4" },
        { 12.96f, 3.6f, 10.0f, "crest 13.0 dB  -  hiss +4 dB", "drive 10.0" },
        { 0.0f, 0.0f, 0.04f, "crest 0.0 dB  -  hiss +0 dB", "drive 0.0" },
        { 7.05f, -0.4f, 1.96f, "crest 7.1 dB  -  hiss -0 dB", "drive 2.0" }, // 7.05f lies just above 7.05
    };
    for (const auto& c : cases)
    {
        auto analysis = heard;
        analysis.crestDb = c.crest;
        analysis.hissDb = c.hiss;
        analysis.autoDrive = c.drive;
        const auto text = StatusLine::text (true, true, analysis);
        EXPECT_TRUE (text.contains (c.firstLine)) << text;
        EXPECT_TRUE (text.contains (c.driveText)) << text;
        EXPECT_EQ (text.indexOfChar ('\n'), text.indexOf (" dB\n") + 3) << "the first line ends the hiss";
    }
}

TEST (StatusLine, RestorationKnobsAreTheUsersInManualUseOnly)
{
    struct Case
    {
        bool orv, autoListen;
        int listenState;
        bool orvControls, knobs;
    };
    // With auto listen on they have no effect while the analysis listens, and its result replaces
    // them afterwards: usable only with auto listen off.
    const Case cases[] = {
        { false, false, 0, false, false }, { false, true, 2, false, false }, { false, false, 2, false, false },
        { true, true, 1, true, false },    { true, true, 2, true, false },   { true, false, 2, true, true },
        { true, true, 0, true, false },    { true, true, 5, true, false },   { true, false, 1, true, true },
    };
    for (const auto& c : cases)
    {
        const auto a = StatusLine::availability (c.orv, c.autoListen, c.listenState);
        EXPECT_EQ (a.orvControls, c.orvControls) << c.orv << c.autoListen << c.listenState;
        EXPECT_EQ (a.restorationKnobs, c.knobs) << c.orv << c.autoListen << c.listenState;
    }
}

TEST (StatusLine, PeaksReadOnTheVuScaleWithThreeDecibelsOfHeadroom)
{
    const std::pair<float, float> cases[] = {
        { 1.0f, 3.0f },   { 0.5f, -3.0206f }, { 0.1f, -17.0f },  { 0.00001f, -60.0f },
        { 0.0f, -60.0f }, { -1.0f, -60.0f },  { 2.0f, 9.0206f }, { 0.0000101f, -96.914f },
    };
    for (const auto& [peak, reading] : cases)
        EXPECT_NEAR (StatusLine::meterReadingDb (peak), reading, 0.001f) << peak;
}

TEST (StatusLine, TubeGlowGrowsWithDriveAndOutputWithinRange)
{
    struct Case
    {
        float drive, peak, glow;
    };
    const Case cases[] = { { 0.0f, 0.0f, 0.35f },  { 0.5f, 0.0f, 0.575f }, { 0.0f, 0.5f, 0.55f },
                           { 0.5f, 0.5f, 0.775f }, { 1.0f, 1.0f, 1.0f },   { 0.2f, 4.0f, 0.84f } };
    for (const auto& c : cases)
        EXPECT_NEAR (StatusLine::tubeGlow (c.drive, c.peak), c.glow, 1e-5f) << c.drive << " " << c.peak;
}
} // namespace
