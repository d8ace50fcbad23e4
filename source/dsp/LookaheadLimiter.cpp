#include "LookaheadLimiter.h"

namespace
{
constexpr double lookaheadSeconds = 0.003;
constexpr int minimumLookahead = 8;
constexpr int sustainedLimitingSamples = 240;
} // namespace

int LookaheadLimiter::lookaheadFor (double sampleRate) noexcept
{
    const int k = (int) (sampleRate * lookaheadSeconds);
    return k < 9 ? minimumLookahead : k;
}

void LookaheadLimiter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const double fs = processSpec.sampleRate;
    lookahead = lookaheadFor (fs);
    capacity = lookahead + 4;
    delay.setSize (2, (int) processSpec.maximumBlockSize + lookahead + 4);
    ring.assign ((size_t) lookahead, 1.0f);
    minValues.assign ((size_t) capacity, 1.0f);
    minTimes.assign ((size_t) capacity, 0);
    slowRelease = (float) std::exp (-1.0 / (0.15 * fs));
    fastRelease = (float) std::exp (-1.0 / (0.035 * fs));
    reset();
}

void LookaheadLimiter::reset() noexcept
{
    delay.clear();
    writePos = 0;
    std::fill (ring.begin(), ring.end(), 1.0f);
    ringSum = (double) lookahead;
    ringPos = 0;
    std::fill (minValues.begin(), minValues.end(), 1.0f);
    std::fill (minTimes.begin(), minTimes.end(), 0);
    head = tail = 0;
    release = slowRelease;
    gain = 1.0f;
    sampleCount = 0;
    limitingRun = 0;
}

void LookaheadLimiter::setCeilingDb (float ceilingDb) noexcept
{
    ceiling = juce::Decibels::decibelsToGain (ceilingDb - 0.5f);
}

// Sliding minimum over the current sample and the K before it (a monotonic queue), returning it.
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

    const std::int64_t oldestAllowed = sampleCount - (lookahead + 1);
    while (minTimes[(size_t) head] <= oldestAllowed)
        head = head + 1 == capacity ? 0 : head + 1;

    tail = tail + 1 == capacity ? 0 : tail + 1;
    return minValues[(size_t) head];
}

float LookaheadLimiter::process (juce::dsp::AudioBlock<float> block, bool engaged) noexcept
{
    float smallestGain = 1.0f;
    const auto numSamples = block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;
    float* delayLeft = delay.getWritePointer (0);
    float* delayRight = delay.getWritePointer (1);
    const int delaySize = delay.getNumSamples();
    const double k = (double) lookahead;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;

        const float peak = juce::jmax (std::abs (l), std::abs (r));
        const float required = peak > ceiling ? ceiling / peak : 1.0f;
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
        ringPos = ringPos + 1 == lookahead ? 0 : ringPos + 1;
        const float average = juce::jlimit (0.0f, 1.0f, (float) (ringSum / k));

        const int readPos = writePos >= lookahead ? writePos - lookahead : writePos + delaySize - lookahead;
        const float delayedLeft = delayLeft[readPos];
        const float delayedRight = delayRight[readPos];
        delayLeft[writePos] = l;
        delayRight[writePos] = r;

        if (engaged)
        {
            smallestGain = juce::jmin (smallestGain, average);
            left[i] = juce::jlimit (-ceiling, ceiling, delayedLeft * average);
            if (right != nullptr)
                right[i] = juce::jlimit (-ceiling, ceiling, delayedRight * average);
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
