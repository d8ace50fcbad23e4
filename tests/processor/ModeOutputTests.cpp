#include "ModeTable.h"
#include "OutputProbe.h"
#include "support/TruePeakReference.h"

#include <gtest/gtest.h>

// Each master mode's settings, measured at the processor's output: the equaliser and make-up gain
// against the framework's filter designs, the glue compressor against its closed form, mono bass
// against a fourth-order Butterworth high-pass on the side signal, and the limiter's ceiling.
namespace
{
using probe::fs;
using Coefficients = juce::dsp::IIR::Coefficients<double>;

class ModeOutput : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        harness::setParameter (processor, "mode", (float) GetParam());
        probe::neutralTube (processor);
        processor.prepareToPlay (fs, probe::blockSize);
    }

    const ModeSpec& mode() const { return kModes[(size_t) GetParam()]; }

    // The row's equaliser as the framework designs it, in dB at `hz`.
    double equaliserDb (double hz) const
    {
        const auto& m = mode();
        return probe::magnitudeDb (Coefficients::makeHighPass (fs, m.highPassHz, 0.707), hz) +
               probe::magnitudeDb (Coefficients::makeLowShelf (fs, 100.0, 0.7, probe::gainFactor (m.lowShelfDb)), hz) +
               probe::magnitudeDb (
                   Coefficients::makePeakFilter (fs, m.presenceHz, m.presenceQ, probe::gainFactor (m.presenceDb)), hz) +
               probe::magnitudeDb (Coefficients::makeHighShelf (fs, 10000.0, 0.7, probe::gainFactor (m.airDb)), hz);
    }

    OrvaneProcessor processor;
};

// A quiet tone sits below the compressor and the ceiling, so it comes out shaped by the equaliser
// and raised by the make-up gain; the tube's 8 Hz DC blocker (second-order Butterworth) is all
// else it meets.
TEST_P (ModeOutput, QuietTonesFollowTheEqualiserAndMakeupGain)
{
    const auto& m = mode();
    for (const double target : { (double) m.highPassHz, 100.0, (double) m.presenceHz, 1000.0, 10000.0 })
    {
        const double hz = probe::wholePeriodHz (target);
        const double dcBlockerDb = -10.0 * std::log10 (1.0 + std::pow (8.0 / hz, 4.0));
        EXPECT_NEAR (probe::gainDb (processor, { hz, 0.01 }), equaliserDb (hz) + m.makeupDb + dcBlockerDb, 0.05)
            << m.label << " at " << hz << " Hz";
    }
}

// A loud 1 kHz tone with the limiter off: the settled output drops below the quiet tone's by the
// compressor's static reduction for the row's threshold and ratio (4 dB above threshold, then in
// the middle of the knee). The mean square at the compressor is the tone's through the tube's curve
// and the equaliser.
TEST_P (ModeOutput, LoudTonesAreCompressedByTheRowsThresholdAndRatio)
{
    const auto& m = mode();
    harness::setParameter (processor, "limiter", 0.0f);
    const double hz = 1000.0, eqDb = equaliserDb (hz);
    const double quietDb = probe::gainDb (processor, { hz, 0.01 });

    for (const double overDb : { 4.0, 0.0 })
    {
        // The amplitude whose mean square reaches the compressor `overDb` above its threshold.
        const double amplitude = std::sqrt (2.0) * probe::gainFactor (m.glueThresholdDb + overDb - eqDb);
        const double tubeDb = probe::neutralTubeGainDb (amplitude);
        const double expected = tubeDb + probe::compressorChangeDb (overDb + tubeDb, m.glueRatio);
        EXPECT_NEAR (probe::gainDb (processor, { hz, amplitude }, 1.0) - quietDb, expected, 0.05)
            << m.label << ", " << overDb << " dB over";
        EXPECT_NEAR (processor.glueReductionDb.load(), -(expected - tubeDb), 0.05) << "the meter reads it too";
    }
}

// Left and right in opposite phase are all side signal; in phase, all mid. Modes with mono bass
// high-pass the side at 120 Hz (fourth-order Butterworth), so out-of-phase lows vanish while the
// same lows in phase pass; the others treat both alike.
TEST_P (ModeOutput, MonoBassHighPassesOnlyTheSideSignal)
{
    const auto& m = mode();
    for (const double target : { 50.0, 120.0, 400.0 })
    {
        const double hz = probe::wholePeriodHz (target);
        const double inPhase = probe::gainDb (processor, { hz, 0.01 });
        const double outOfPhase = probe::gainDb (processor, { hz, 0.01, true });
        const double butterworthDb = -10.0 * std::log10 (1.0 + std::pow (120.0 / hz, 8.0));
        EXPECT_NEAR (outOfPhase - inPhase, m.monoBass ? butterworthDb : 0.0, 0.1) << m.label << " at " << hz << " Hz";
    }
}

// Pushed 12 dB into the limiter, a tone's peaks settle at the row's ceiling: with True Peak off,
// its sample peaks sit at the ceiling less the limiter's 0.5 dB safety margin and never above it;
// with True Peak on, its true peak (libebur128) sits under the ceiling read as dBTP, within 0.3 dB.
TEST_P (ModeOutput, LimitedPeaksSitAtTheRowsCeiling)
{
    const auto& m = mode();
    for (const bool truePeak : { false, true })
    {
        harness::setParameter (processor, "truepeak", truePeak ? 1.0f : 0.0f);
        harness::setParameter (processor, "input", 12.0f);
        processor.prepareToPlay (fs, probe::blockSize);
        auto loud = signals::sine (2, (int) fs, fs, 997.0, 0.9f);
        harness::processInBlocks (processor, loud, { probe::blockSize });

        juce::AudioBuffer<float> settled (loud.getArrayOfWritePointers(), 2, (int) fs / 2, (int) fs / 2);
        if (truePeak)
        {
            const double truePeakDb = reference::truePeakDb (settled, fs);
            EXPECT_LE (truePeakDb, m.ceilingDb) << m.label;
            EXPECT_GE (truePeakDb, m.ceilingDb - 0.3) << m.label;
        }
        else
        {
            const double ceiling = probe::gainFactor (m.ceilingDb - 0.5);
            EXPECT_LE (signals::peak (settled), ceiling * (1.0 + 1.0e-6)) << m.label;
            EXPECT_GE (signals::peak (settled), ceiling * probe::gainFactor (-0.1)) << m.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryMode, ModeOutput, ::testing::Range (0, (int) kModes.size()),
                          [] (const auto& testInfo) { return std::string (kModes[(size_t) testInfo.param].label); });
} // namespace
