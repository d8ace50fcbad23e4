#include "ModeTable.h"
#include "OutputProbe.h"

#include <gtest/gtest.h>

// Orv AI with Auto Listen, once it has a result: the analysis' values replace the de-hiss, revive,
// drive and warmth knobs, the glue compressor takes its threshold from the loudest section and its
// ratio from the revive amount, and the make-up gain follows the proposal only past 0.4 dB.
//
// A result is planted the way the processor publishes one (values first, the state last) just
// after listening has started, and the tests stay well inside the first three-second window, so no
// evaluation replaces it.
namespace
{
using probe::fs;
using Coefficients = juce::dsp::IIR::Coefficients<double>;

struct Result
{
    float dehissPercent = 0.0f, revivePercent = 0.0f, drive = 0.0f, warmthPercent = 0.0f;
    float loudSectionDb = 20.0f; // the glue threshold sits 2 dB above it: out of reach
    float gainDb = 0.0f;
};

// Orv AI and Auto Listen on; one silent block starts listening.
void startListening (OrvaneProcessor& processor)
{
    harness::setParameter (processor, "orv", 1.0f);
    harness::setParameter (processor, "orvauto", 1.0f);
    processor.prepareToPlay (fs, probe::blockSize);
    juce::AudioBuffer<float> silence (2, probe::blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    ASSERT_EQ (processor.listenState.load(), ListenState::Listening);
}

// Starts listening, then plants `result` as the applied one.
void applyResult (OrvaneProcessor& processor, const Result& result)
{
    startListening (processor);

    processor.autoDehiss.store (result.dehissPercent);
    processor.autoRevive.store (result.revivePercent);
    processor.autoDrive.store (result.drive);
    processor.autoWarmth.store (result.warmthPercent);
    processor.loudSectionDb.store (result.loudSectionDb);
    processor.autoGainDb.store (result.gainDb);
    processor.listenState.store (ListenState::Remastered);
}

// Drive and warmth come from the result, whatever the knobs say: the output equals that of Orv AI
// off with the knobs at the result's values (the make-up gains made equal, the compressor idle).
TEST (AutomaticPath, DriveAndWarmthComeFromTheResult)
{
    const Result result { 0.0f, 0.0f, 6.5f, 80.0f, 20.0f, kModes[0].makeupDb };
    OrvaneProcessor automatic, manual;
    harness::setParameter (automatic, "drive", 1.0f);
    harness::setParameter (automatic, "warmth", 10.0f);
    applyResult (automatic, result);
    harness::setParameter (manual, "drive", result.drive);
    harness::setParameter (manual, "warmth", result.warmthPercent);
    manual.prepareToPlay (fs, probe::blockSize);

    auto a = signals::noise (2, (int) fs, 0.1f, 21);
    auto m = a;
    harness::processInBlocks (automatic, a, { probe::blockSize });
    harness::processInBlocks (manual, m, { probe::blockSize });
    // After the knobs' 50 ms ramps to the result and the filters' memory of them have passed.
    const juce::AudioBuffer<float> aTail (a.getArrayOfWritePointers(), 2, (int) fs / 2, (int) fs / 2);
    const juce::AudioBuffer<float> mTail (m.getArrayOfWritePointers(), 2, (int) fs / 2, (int) fs / 2);
    EXPECT_LT (signals::maxDifference (aTail, mTail), 1.0e-5f);
    EXPECT_GT (signals::rms (aTail, 0), 0.05) << "not silence";
}

// De-hiss runs at the result's amount, whatever its knob says. With no hiss measured yet its
// expander stays open, so what is left is its 10 kHz trim of minus the amount in dB (the
// framework's high shelf, Q 0.7) over a band split that sums flat.
TEST (AutomaticPath, DehissRunsAtTheResultsAmount)
{
    OrvaneProcessor full, none;
    probe::neutralTube (full);
    probe::neutralTube (none);
    harness::setParameter (full, "dehiss", 0.0f);
    harness::setParameter (none, "dehiss", 100.0f);
    applyResult (full, { 100.0f });
    applyResult (none, { 0.0f });

    for (const double target : { 1000.0, 12000.0 })
    {
        const double hz = probe::wholePeriodHz (target);
        const auto shelf = Coefficients::makeHighShelf (fs, 10000.0, 0.7, probe::gainFactor (-1.0));
        EXPECT_NEAR (probe::gainDb (full, { hz, 0.05 }) - probe::gainDb (none, { hz, 0.05 }),
                     probe::magnitudeDb (shelf, hz), 0.02)
            << hz << " Hz";
    }
}

// Revive runs at the result's amount, whatever its knob says: at 100 % it lifts the attack of a
// drum hit by more than 3 dB (its gain may reach 2.2, +6.8 dB); at 0 % it does nothing.
TEST (AutomaticPath, ReviveRunsAtTheResultsAmount)
{
    auto hitPeakDb = [] (float revivePercent, float knobPercent)
    {
        OrvaneProcessor processor;
        probe::neutralTube (processor);
        harness::setParameter (processor, "revive", knobPercent);
        applyResult (processor, { 0.0f, revivePercent });
        juce::AudioBuffer<float> hit (2, (int) (0.5 * fs));
        hit.clear();
        for (int i = (int) (0.2 * fs); i < hit.getNumSamples(); ++i)
        {
            const double t = i / fs - 0.2;
            for (int ch = 0; ch < 2; ++ch)
                hit.setSample (
                    ch, i,
                    (float) (0.2 * std::exp (-t / 0.06) * std::sin (juce::MathConstants<double>::twoPi * 180.0 * t)));
        }
        harness::processInBlocks (processor, hit, { probe::blockSize });
        return 20.0 * std::log10 (signals::peak (hit));
    };

    const double lift = hitPeakDb (100.0f, 0.0f) - hitPeakDb (0.0f, 100.0f);
    EXPECT_GT (lift, 3.0);
    EXPECT_LT (lift, 6.85);
}

// The make-up gain is the result's, not the mode's.
TEST (AutomaticPath, MakeupGainIsTheResultsProposal)
{
    OrvaneProcessor processor;
    probe::neutralTube (processor);
    applyResult (processor, { 0.0f, 0.0f, 0.0f, 0.0f, 20.0f, -4.0f });
    // The make-up glides 1.5 s from the mode's 3 dB to the result's -4 dB.
    const double hz = 1000.0;
    const auto& m = kModes[0];
    const double eqDb = probe::magnitudeDb (Coefficients::makeHighPass (fs, m.highPassHz, 0.707), hz) +
                        probe::magnitudeDb (Coefficients::makeLowShelf (fs, 100.0, 0.7, 1.0), hz) +
                        probe::magnitudeDb (Coefficients::makeHighShelf (fs, 10000.0, 0.7, 1.0), hz);
    EXPECT_NEAR (probe::gainDb (processor, { hz, 0.01 }, 1.6), eqDb - 4.0, 0.05);
}

// In automatic use the glue threshold is 2 dB above the loudest section and the ratio
// 1 + (1 - revive) (row ratio - 1): full revive makes it 1:1. Read from the reduction meter, for a
// 1 kHz tone 4 dB above that threshold at the compressor.
struct GlueCase
{
    const char* name;
    int mode;
    float loudSectionDb, revivePercent;
    friend std::ostream& operator<< (std::ostream& os, const GlueCase& c) { return os << c.name; }
};

class AutomaticGlue : public ::testing::TestWithParam<GlueCase>
{
};

TEST_P (AutomaticGlue, ThresholdFollowsTheLoudestSectionAndRatioTheRevive)
{
    const auto& c = GetParam();
    const auto& m = kModes[(size_t) c.mode];
    OrvaneProcessor processor;
    harness::setParameter (processor, "mode", (float) c.mode);
    harness::setParameter (processor, "limiter", 0.0f);
    probe::neutralTube (processor);
    applyResult (processor, { 0.0f, c.revivePercent, 0.0f, 0.0f, c.loudSectionDb, 0.0f });

    const double hz = 1000.0, overDb = 4.0;
    const double eqDb =
        probe::magnitudeDb (Coefficients::makeHighPass (fs, m.highPassHz, 0.707), hz) +
        probe::magnitudeDb (Coefficients::makeLowShelf (fs, 100.0, 0.7, probe::gainFactor (m.lowShelfDb)), hz) +
        probe::magnitudeDb (
            Coefficients::makePeakFilter (fs, m.presenceHz, m.presenceQ, probe::gainFactor (m.presenceDb)), hz) +
        probe::magnitudeDb (Coefficients::makeHighShelf (fs, 10000.0, 0.7, probe::gainFactor (m.airDb)), hz);
    const double threshold = 2.0 + c.loudSectionDb;
    const double amplitude = std::sqrt (2.0) * probe::gainFactor (threshold + overDb - eqDb);
    probe::gainDb (processor, { hz, amplitude }, 1.0);

    const double ratio = 1.0 + (1.0 - c.revivePercent / 100.0) * (m.glueRatio - 1.0);
    const double over = overDb + probe::neutralTubeGainDb (amplitude);
    EXPECT_NEAR (processor.glueReductionDb.load(), -probe::compressorChangeDb (over, ratio), 0.05);
}

INSTANTIATE_TEST_SUITE_P (Results, AutomaticGlue,
                          ::testing::Values (GlueCase { "CdNoRevive", 0, -20.0f, 0.0f },
                                             GlueCase { "RadioHalfRevive", 2, -16.0f, 50.0f },
                                             GlueCase { "ClubLoudNoRevive", 4, -12.0f, 0.0f },
                                             GlueCase { "InstagramFullReviveIsOneToOne", 1, -18.0f, 100.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A result arriving while one is applied moves the make-up gain only when its proposal differs by
// more than 0.4 dB. A twin processor that hears the same first window with no result applied
// publishes the proposal unconditionally; the chains of the two are made the same (the knobs at
// the planted values, the compressor idle), so the proposal is the same.
struct HysteresisCase
{
    const char* name;
    float plantedOffsetDb;
    bool moves;
    friend std::ostream& operator<< (std::ostream& os, const HysteresisCase& c) { return os << c.name; }
};

class MakeupHysteresis : public ::testing::TestWithParam<HysteresisCase>
{
};

TEST_P (MakeupHysteresis, ProposalReplacesTheGainOnlyPastFourTenthsOfADecibel)
{
    // A quiet tone with a short loud burst every half second: the proposal is set by the bursts'
    // peaks (about 8 dB of make-up), well inside its -8 to +12 dB range.
    auto material = signals::sine (2, (int) (3.2 * fs), fs, 440.0, 0.02f);
    for (int start = 4800; start + 240 < material.getNumSamples(); start += 24000)
        for (int i = 0; i < 240; ++i)
            for (int ch = 0; ch < 2; ++ch)
                material.addSample (ch, start + i,
                                    (float) (0.9 * std::sin (juce::MathConstants<double>::pi * i / 240.0)));

    // Both: the same knobs, which equal the planted drive and warmth; restoration off.
    auto setKnobs = [] (OrvaneProcessor& p)
    {
        harness::setParameter (p, "drive", 2.0f);
        harness::setParameter (p, "warmth", 30.0f);
        harness::setParameter (p, "dehiss", 0.0f);
        harness::setParameter (p, "revive", 0.0f);
    };

    OrvaneProcessor fresh;
    setKnobs (fresh);
    startListening (fresh);
    auto heard = material;
    harness::processInBlocks (fresh, heard, { probe::blockSize });
    ASSERT_EQ (fresh.listenState.load(), ListenState::Remastered);
    const float proposal = fresh.autoGainDb.load();
    ASSERT_GT (proposal, -7.0f);
    ASSERT_LT (proposal, 11.0f);

    OrvaneProcessor applied;
    setKnobs (applied);
    const float planted = proposal + GetParam().plantedOffsetDb;
    applyResult (applied, { 0.0f, 0.0f, 2.0f, 30.0f, 20.0f, planted });
    auto again = material;
    harness::processInBlocks (applied, again, { probe::blockSize });
    ASSERT_LT (applied.loudSectionDb.load(), 0.0f) << "the window was evaluated";
    EXPECT_NEAR (applied.autoGainDb.load(), GetParam().moves ? proposal : planted, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Offsets, MakeupHysteresis,
                          ::testing::Values (HysteresisCase { "ThreeTenthsAbove", 0.3f, false },
                                             HysteresisCase { "ThreeTenthsBelow", -0.3f, false },
                                             HysteresisCase { "HalfADecibelAbove", 0.5f, true },
                                             HysteresisCase { "HalfADecibelBelow", -0.5f, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
