#include "LookaheadLimiter.h"

namespace
{
constexpr double lookaheadSeconds = 0.003;
constexpr int minimumLookahead = 8;
constexpr int sustainedLimitingSamples = 240;
constexpr float samplePeakMarginDb = 0.5f;
constexpr float truePeakMarginDb = 0.1f;
// Room in the delay line beyond the lookahead: switching to true peaks re-reads the samples the
// interpolator needs before the oldest one waiting in the delay line.
constexpr int delayHeadroom = TruePeakEstimator::maxTapsPerPhase + 4;
} // namespace

int LookaheadLimiter::lookaheadFor (double sampleRate) noexcept
{
    const int k = (int) (sampleRate * lookaheadSeconds);
    return k < 9 ? minimumLookahead : k;
}

int LookaheadLimiter::windowFor (bool forTruePeaks) const noexcept
{
    return forTruePeaks ? lookahead - estimator.getLatencySamples() : lookahead;
}

void LookaheadLimiter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const double fs = processSpec.sampleRate;
    lookahead = lookaheadFor (fs);
    estimator.prepare (fs, 2);
    window = windowFor (truePeak);
    capacity = lookahead + 4;
    delay.setSize (2, (int) processSpec.maximumBlockSize + lookahead + delayHeadroom);
    ring.assign ((size_t) lookahead, 1.0f);
    minValues.assign ((size_t) capacity, 1.0f);
    minTimes.assign ((size_t) capacity, 0);
    slowRelease = (float) std::exp (-1.0 / (0.15 * fs));
    fastRelease = (float) std::exp (-1.0 / (0.035 * fs));
    truePeaks.assign ((size_t) juce::jmax ((int) processSpec.maximumBlockSize, lookahead + delayHeadroom), 0.0f);
    reset();
}

void LookaheadLimiter::reset() noexcept
{
    delay.clear();
    writePos = 0;
    std::fill (ring.begin(), ring.end(), 1.0f);
    ringSum = (double) window;
    ringPos = 0;
    std::fill (minValues.begin(), minValues.end(), 1.0f);
    std::fill (minTimes.begin(), minTimes.end(), 0);
    head = tail = 0;
    release = slowRelease;
    gain = 1.0f;
    sampleCount = 0;
    limitingRun = 0;
    largestClamped = 0.0f;
    estimator.reset();
}

void LookaheadLimiter::setCeilingDb (float ceilingDb) noexcept
{
    ceiling = juce::Decibels::decibelsToGain (ceilingDb - samplePeakMarginDb);
    truePeakCeiling = juce::Decibels::decibelsToGain (ceilingDb - truePeakMarginDb);
}

void LookaheadLimiter::setTruePeak (bool shouldLimitTruePeaks) noexcept
{
    if (shouldLimitTruePeaks == truePeak)
        return;

    const float current = juce::jlimit (0.0f, 1.0f, (float) (ringSum / window));
    truePeak = shouldLimitTruePeaks;
    window = windowFor (truePeak);
    if (! ring.empty())
        restartDetector (current);
}

// Replays the new detector over the last `window` steps, from the samples in the delay line,
// starting from the gain the output has now. A sample waiting in the delay line leaves when the
// average holds only gains from after its requirement entered, replayed or new, so every one of
// them leaves under the new ceiling; and the gain moves on from where it was, as the new
// detector would have moved it, rather than jumping.
void LookaheadLimiter::restartDetector (float currentGain) noexcept
{
    const int delaySize = delay.getNumSamples();
    const std::int64_t now = sampleCount;
    auto positionOf = [&] (std::int64_t step)
    { return (int) ((writePos - (now - step) % delaySize + delaySize) % delaySize); };

    // peaks[i]: the peak entering at step now - window + i.
    float* peaks = truePeaks.data();
    if (truePeak)
    {
        // The estimator, started afresh, re-reads the interpolator's span before the window too.
        const int span = window + estimator.getTapsPerPhase() - 1;
        estimator.reset();
        int position = positionOf (now - span);
        for (int done = 0; done < span;)
        {
            const int length = juce::jmin (span - done, delaySize - position);
            estimator.processPeaks (
                juce::dsp::AudioBlock<const float> (delay).getSubBlock ((size_t) position, (size_t) length),
                peaks + done);
            done += length;
            position = 0;
        }
        peaks += span - window;
    }
    else
    {
        for (int i = 0; i < window; ++i)
        {
            const int position = positionOf (now - window + i);
            peaks[i] = juce::jmax (std::abs (delay.getSample (0, position)), std::abs (delay.getSample (1, position)));
        }
    }

    const float limit = truePeak ? truePeakCeiling : ceiling;
    head = tail = 0;
    gain = currentGain;
    ringSum = 0.0;
    for (int i = 0; i < window; ++i)
    {
        sampleCount = now - window + i;
        const float windowMinimum = pushRequiredGain (peaks[i] > limit ? limit / peaks[i] : 1.0f);
        gain = windowMinimum < gain ? windowMinimum : gain + (1.0f - release) * (windowMinimum - gain);
        ring[(size_t) i] = gain;
        ringSum += gain;
    }
    ringPos = 0;
    sampleCount = now;
}

// Sliding minimum over the current sample and the `window` before it (a monotonic queue),
// returning it.
float LookaheadLimiter::pushRequiredGain (float required) noexcept
{
    while (head != tail)
    {
        const int newest = tail == 0 ? capacity - 1 : tail - 1;
        if (required <= minValues[(size_t) newest])
            tail = newest;
        else
            break;
    }
    minValues[(size_t) tail] = required;
    minTimes[(size_t) tail] = sampleCount;

    const std::int64_t oldestAllowed = sampleCount - (window + 1);
    while (minTimes[(size_t) head] <= oldestAllowed)
        head = head + 1 == capacity ? 0 : head + 1;

    tail = tail + 1 == capacity ? 0 : tail + 1;
    return minValues[(size_t) head];
}

inline float LookaheadLimiter::clampToCeiling (float sample, float limit) noexcept
{
    if (! (std::abs (sample) > limit))
        return sample;
    largestClamped = juce::jmax (largestClamped, std::abs (sample));
    return sample > 0.0f ? limit : -limit;
}

float LookaheadLimiter::process (juce::dsp::AudioBlock<float> block, bool engaged) noexcept
{
    // The true-peak estimates of a block are computed ahead of the gain loop, in chunks that fit
    // their buffer.
    float smallestGain = 1.0f;
    const size_t chunk = truePeaks.size();
    for (size_t start = 0; start < block.getNumSamples(); start += chunk)
    {
        const auto part = block.getSubBlock (start, juce::jmin (chunk, block.getNumSamples() - start));
        smallestGain = juce::jmin (smallestGain, truePeak ? run<true> (part, engaged) : run<false> (part, engaged));
    }
    return smallestGain;
}

template <bool TruePeak>
float LookaheadLimiter::run (juce::dsp::AudioBlock<float> block, bool engaged) noexcept
{
    float smallestGain = 1.0f;
    const auto numSamples = block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;
    float* delayLeft = delay.getWritePointer (0);
    float* delayRight = delay.getWritePointer (1);
    const int delaySize = delay.getNumSamples();
    const double k = (double) window;
    const float limit = TruePeak ? truePeakCeiling : ceiling;

    if constexpr (TruePeak)
        estimator.processPeaks (juce::dsp::AudioBlock<const float> (block), truePeaks.data());

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;

        const float peak = TruePeak ? truePeaks[i] : juce::jmax (std::abs (l), std::abs (r));
        const float required = peak > limit ? limit / peak : 1.0f;
        const float windowMinimum = pushRequiredGain (required);

        if (required < 1.0f)
        {
            ++limitingRun;
        }
        else if (limitingRun > 0)
        {
            release = limitingRun < sustainedLimitingSamples ? fastRelease : slowRelease;
            limitingRun = 0;
        }

        if (windowMinimum < gain)
            gain = windowMinimum;
        else
            gain = gain + (1.0f - release) * (windowMinimum - gain);

        ringSum = ringSum + gain - ring[(size_t) ringPos];
        ring[(size_t) ringPos] = gain;
        ringPos = ringPos + 1 == window ? 0 : ringPos + 1;
        const float average = juce::jlimit (0.0f, 1.0f, (float) (ringSum / k));

        const int readPos = writePos >= lookahead ? writePos - lookahead : writePos + delaySize - lookahead;
        const float delayedLeft = delayLeft[readPos];
        const float delayedRight = delayRight[readPos];
        delayLeft[writePos] = l;
        delayRight[writePos] = r;

        if (engaged)
        {
            smallestGain = juce::jmin (smallestGain, average);
            left[i] = clampToCeiling (delayedLeft * average, limit);
            if (right != nullptr)
                right[i] = clampToCeiling (delayedRight * average, limit);
        }
        else
        {
            left[i] = delayedLeft;
            if (right != nullptr)
                right[i] = delayedRight;
        }

        ++sampleCount;
        writePos = writePos + 1 == delaySize ? 0 : writePos + 1;
    }
    return smallestGain;
}
