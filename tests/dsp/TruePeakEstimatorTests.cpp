#include "dsp/TruePeakEstimator.h"
#include "support/RealtimeProbe.h"
#include "support/Signals.h"
#include "support/TruePeakReference.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

float estimate (const juce::AudioBuffer<float>& buffer, double sampleRate, int blockSize = 512)
{
    TruePeakEstimator estimator;
    estimator.prepare (sampleRate, buffer.getNumChannels());
    juce::dsp::AudioBlock<const float> whole (buffer);
    float largest = 0.0f;
    for (size_t start = 0; start < whole.getNumSamples(); start += (size_t) blockSize)
        largest = juce::jmax (largest, estimator.process (whole.getSubBlock (
                                           start, juce::jmin ((size_t) blockSize, whole.getNumSamples() - start))));
    return largest;
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Every signal starts with a short fade: a step out of silence overshoots in any interpolator,
// by an amount that depends on its taps rather than on the signal.
juce::AudioBuffer<float> faded (juce::AudioBuffer<float> buffer)
{
    signals::fadeIn (buffer, 64);
    return buffer;
}

juce::AudioBuffer<float> sineAt (double fs, double frequency, double phase, float amplitude = 0.7f)
{
    return faded (signals::sine (2, (int) fs / 4, fs, frequency, amplitude, phase));
}

// The estimate against libebur128's true peak on the same signal. The two interpolators differ
// (libebur128 uses a Hann-windowed sinc of 49 taps) but both are four-times up-samplers of about
// 12 taps per phase, so on material below 0.3 times the rate they agree within 0.05 dB. Measured
// differences (estimate minus reference) are in the comments.
struct AgreementCase
{
    const char* name;
    double sampleRate;
    std::function<juce::AudioBuffer<float> (double)> make;
    double toleranceDb;
};

class EstimatorAgreesWithLibebur128 : public ::testing::TestWithParam<AgreementCase>
{
};

TEST_P (EstimatorAgreesWithLibebur128, WithinTolerance)
{
    const auto& c = GetParam();
    const auto buffer = faded (c.make (c.sampleRate));
    const double ours = toDb (estimate (buffer, c.sampleRate));
    const double theirs = reference::truePeakDb (buffer, c.sampleRate);
    EXPECT_NEAR (ours, theirs, c.toleranceDb) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Signals, EstimatorAgreesWithLibebur128,
    ::testing::Values (
        // Measured: -0.008 dB.
        AgreementCase { "sine20Hz", 48000.0, [] (double fs) { return sineAt (fs, 20.0, 0.3); }, 0.03 },
        // -0.000 dB.
        AgreementCase { "sine997HzPhase0", 44100.0, [] (double fs) { return sineAt (fs, 997.0, 0.0); }, 0.03 },
        // +0.015 dB.
        AgreementCase { "sine5kHz", 48000.0, [] (double fs) { return sineAt (fs, 5003.0, 1.1); }, 0.03 },
        // +0.047 dB at both rates: libebur128 reads 0.03 dB under the amplitude, this 0.015 over.
        AgreementCase { "quarterRateSineAt45Degrees", 44100.0, [] (double fs) { return sineAt (fs, fs / 4, pi / 4); },
                        0.06 },
        AgreementCase { "quarterRateSineAt45DegreesAt8kHz", 8000.0,
                        [] (double fs) { return sineAt (fs, fs / 4, pi / 4); }, 0.06 },
        // -0.049 dB.
        AgreementCase { "sine0.3Rate", 48000.0, [] (double fs) { return sineAt (fs, 0.3 * fs, 0.7); }, 0.06 },
        // +0.129 dB: white noise is flat up to the Nyquist frequency, where this interpolator's
        // response reaches higher than libebur128's.
        AgreementCase { "whiteNoise", 48000.0, [] (double fs) { return signals::noise (2, (int) fs, 0.5f, 11); },
                        0.15 },
        // +0.007 dB and +0.016 dB.
        AgreementCase { "clippedTone1kHz", 44100.0,
                        [] (double fs) { return signals::clippedSine (2, (int) fs / 2, fs, 997.0, 4.0f, 0.5f); },
                        0.03 },
        AgreementCase { "clippedTone5kHz", 48000.0,
                        [] (double fs) { return signals::clippedSine (2, (int) fs / 2, fs, 5001.0, 3.0f, 0.8f); },
                        0.03 }),
    [] (const auto& testInfo)
    {
        auto name = std::string (testInfo.param.name);
        std::replace (name.begin(), name.end(), '.', '_');
        return name;
    });

// Closed forms: a sine's true peak is its amplitude. The four-times points may miss the crest by up
// to an eighth of a sample, so they read at most 1 - cos(pi f / 4 fs) low; the interpolator's
// passband ripple (0.035 dB) bounds them from above.
TEST (TruePeakEstimator, SinesReadTheirAmplitudeWithinTheFourTimesBound)
{
    constexpr double fs = 48000.0;
    for (const double frequency : { 100.0, 1000.0, 4000.0, 9000.0, 12000.0, 15000.0 })
        for (const double phase : { 0.0, 0.4, 1.3, 2.9 })
        {
            const auto buffer = sineAt (fs, frequency, phase, 0.5f);
            const double ratio = estimate (buffer, fs) / 0.5;
            EXPECT_GE (ratio, std::cos (pi * frequency / (4.0 * fs)) - 1.0e-3) << frequency << " Hz, phase " << phase;
            EXPECT_LE (ratio, 1.005) << frequency << " Hz, phase " << phase;
        }
}

// At 96 kHz libebur128 up-samples two times and at 192 kHz not at all; four times reads as high
// or higher.
TEST (TruePeakEstimator, AtHighRatesReadsAtLeastWhatTheReferenceReads)
{
    for (const double fs : { 96000.0, 192000.0 })
        for (const double frequency : { 1000.0, 9000.0, 17000.0, 23000.0, 31000.0 })
            for (const double phase : { 0.0, 0.9, 2.2 })
            {
                const auto buffer = sineAt (fs, frequency, phase);
                EXPECT_GE (toDb (estimate (buffer, fs)), reference::truePeakDb (buffer, fs) - 0.01)
                    << fs << " Hz rate, " << frequency << " Hz, phase " << phase;
            }
}

// The case that passes a sample-peak limiter: its samples sit at 45 degrees, 3 dB under the crest
// that falls half-way between them.
TEST (TruePeakEstimator, QuarterRateSineAt45DegreesReadsThreeDecibelsAboveItsSamples)
{
    for (const double fs : { 8000.0, 44100.0, 48000.0, 96000.0 })
    {
        const auto buffer = sineAt (fs, fs / 4, pi / 4, 1.0f);
        EXPECT_NEAR (signals::peak (buffer), std::sqrt (0.5), 1.0e-6);
        EXPECT_NEAR (toDb (estimate (buffer, fs)), 0.0, 0.02) << fs;
    }
}

TEST (TruePeakEstimator, ASteadyValueReadsItself)
{
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    for (int i = 0; i < 1000; ++i)
        buffer.setSample (1, i, -0.25f);
    EXPECT_NEAR (estimate (faded (buffer), 48000.0), 0.25f, 1.0e-4f);
}

// An impulse's largest point is the sample itself; the per-sample estimate reports it exactly the
// latency later, and nothing before the impulse has entered.
TEST (TruePeakEstimator, PerSamplePeaksLagByTheReportedLatency)
{
    TruePeakEstimator estimator;
    estimator.prepare (44100.0, 2);
    const int latency = estimator.getLatencySamples();
    EXPECT_GT (latency, 0);
    EXPECT_LT (latency, 8) << "must fit inside the smallest limiter lookahead";

    juce::AudioBuffer<float> buffer (2, 600);
    buffer.clear();
    buffer.setSample (1, 300, -0.8f);
    std::vector<float> peaks (600);
    estimator.processPeaks (juce::dsp::AudioBlock<const float> (buffer), peaks.data());

    const auto largest = std::max_element (peaks.begin(), peaks.end());
    EXPECT_EQ (largest - peaks.begin(), 300 + latency);
    EXPECT_FLOAT_EQ (*largest, 0.8f);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (peaks[(size_t) i], 0.0f) << i;
}

TEST (TruePeakEstimator, UnevenBlocksAndResetGiveTheSameEstimates)
{
    const auto input = signals::clippedSine (2, 5000, 48000.0, 3001.0, 2.0f, 0.7f);
    TruePeakEstimator estimator;
    estimator.prepare (48000.0, 2);

    auto run = [&] (const std::vector<int>& sizes)
    {
        std::vector<float> peaks ((size_t) input.getNumSamples());
        juce::dsp::AudioBlock<const float> whole (input);
        size_t next = 0;
        for (size_t start = 0; start < whole.getNumSamples();)
        {
            const auto length = juce::jmin ((size_t) sizes[next++ % sizes.size()], whole.getNumSamples() - start);
            estimator.processPeaks (whole.getSubBlock (start, length), peaks.data() + start);
            start += length;
        }
        estimator.reset();
        return peaks;
    };

    const auto reference = run ({ 5000 });
    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 17, 1, 512 }, { 300, 5 }, { 256, 257 } })
        EXPECT_EQ (run (sizes), reference) << "blocks from " << sizes[0];
}

TEST (TruePeakEstimator, TakesTheLargestChannel)
{
    const auto loud = signals::sine (1, 3000, 48000.0, 11000.0, 0.9f, 0.2);
    juce::AudioBuffer<float> pair (2, 3000);
    pair.copyFrom (0, 0, loud, 0, 0, 3000);
    pair.copyFrom (1, 0, loud, 0, 0, 3000);
    pair.applyGain (0, 0, 3000, 0.3f);
    EXPECT_EQ (estimate (pair, 48000.0), estimate (loud, 48000.0));
}

TEST (TruePeakEstimator, ProcessingAllocatesNothing)
{
    if (! RealtimeProbe::isActive())
        GTEST_SKIP() << "the allocation probe is off under sanitizers";

    TruePeakEstimator estimator;
    estimator.prepare (48000.0, 2);
    const auto buffer = signals::noise (2, 4096, 1.0f, 5);
    std::vector<float> peaks (4096);
    RealtimeProbe probe;
    estimator.process (juce::dsp::AudioBlock<const float> (buffer));
    estimator.processPeaks (juce::dsp::AudioBlock<const float> (buffer), peaks.data());
    EXPECT_EQ (probe.allocations(), 0u);
    EXPECT_EQ (probe.locks(), 0u);
}
} // namespace
