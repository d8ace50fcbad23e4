#include "TruePeakEstimator.h"

#include "StereoLanes.h"

#include <cstring>

namespace
{
constexpr double kaiserBeta = 5.0;

// Modified Bessel function of the first kind, order zero, by its power series.
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1.0e-15 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The prototype at four times the rate: a sinc with zeros at every fourth point, under a Kaiser
// window that ends just past the outermost tap.
double prototype (int m) noexcept
{
    constexpr int halfSpan = TruePeakEstimator::oversampling * TruePeakEstimator::tapsPerPhase / 2;
    const double x = juce::MathConstants<double>::pi * m / TruePeakEstimator::oversampling;
    const double sinc = m == 0 ? 1.0 : std::sin (x) / x;
    const double r = (double) m / halfSpan;
    return sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta);
}

std::array<std::array<float, TruePeakEstimator::tapsPerPhase>, TruePeakEstimator::oversampling> designPhases()
{
    constexpr int taps = TruePeakEstimator::tapsPerPhase;
    std::array<std::array<float, taps>, TruePeakEstimator::oversampling> phases {};
    phases[0][taps / 2] = 1.0f;
    for (int phase = 1; phase < TruePeakEstimator::oversampling; ++phase)
    {
        // The point `phase` quarters after sample n = oldest + taps/2 - 1 depends on the samples
        // oldest + j, j = 0 .. taps - 1, at distance (taps/2 - 1 - j) + phase/4 from them.
        std::array<double, taps> h {};
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            h[(size_t) j] = prototype (TruePeakEstimator::oversampling * (taps / 2 - 1 - j) + phase);
            sum += h[(size_t) j];
        }
        for (int j = 0; j < taps; ++j)
            phases[(size_t) phase][(size_t) j] = (float) (h[(size_t) j] / sum);
    }
    return phases;
}

inline StereoLanes load (const float* p) noexcept
{
    StereoLanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline StereoLanes magnitude (StereoLanes x) noexcept
{
    using Bits = std::int32_t __attribute__ ((vector_size (16)));
    Bits bits;
    std::memcpy (&bits, &x, sizeof bits);
    bits &= 0x7fffffff;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

inline StereoLanes larger (StereoLanes a, StereoLanes b) noexcept
{
    return a > b ? a : b;
}
} // namespace

const std::array<std::array<float, TruePeakEstimator::tapsPerPhase>, TruePeakEstimator::oversampling>&
    TruePeakEstimator::phaseTaps() noexcept
{
    static const auto phases = designPhases();
    return phases;
}

// The interpolator's symmetry halves its work. Phase 2 is symmetric and phase 3 mirrors phase 1,
// so with s_j = w_j + w_(11-j) and d_j = w_j - w_(11-j) (j < 6) for the window w:
//   phase 2 = sum c2_j s_j
//   max(|phase 1|, |phase 3|) = |sum a_j s_j| + |sum b_j d_j|, a_j = (c1_j + c1_(11-j)) / 2,
//                                                               b_j = (c1_j - c1_(11-j)) / 2.
void TruePeakEstimator::prepare (double, int numChannels)
{
    numPrepared = juce::jmax (1, numChannels);
    stride = history + chunkFrames + 4;
    lines.assign ((size_t) (numPrepared * stride), 0.0f);

    const auto& phases = phaseTaps();
    constexpr int last = tapsPerPhase - 1;
    for (int j = 0; j < pairs; ++j)
    {
        halfwayTaps[(size_t) j] = phases[2][(size_t) j];
        sumTaps[(size_t) j] = 0.5f * (phases[1][(size_t) j] + phases[1][(size_t) (last - j)]);
        differenceTaps[(size_t) j] = 0.5f * (phases[1][(size_t) j] - phases[1][(size_t) (last - j)]);
    }
    reset();
}

void TruePeakEstimator::reset() noexcept
{
    std::fill (lines.begin(), lines.end(), 0.0f);
}

float TruePeakEstimator::process (juce::dsp::AudioBlock<const float> block) noexcept
{
    std::array<float, chunkFrames> peaks;
    float largest = 0.0f;
    for (size_t start = 0; start < block.getNumSamples(); start += chunkFrames)
    {
        const auto length = juce::jmin ((size_t) chunkFrames, block.getNumSamples() - start);
        processChunk (block.getSubBlock (start, length), peaks.data());
        for (size_t i = 0; i < length; ++i)
            largest = juce::jmax (largest, peaks[i]);
    }
    return largest;
}

void TruePeakEstimator::processPeaks (juce::dsp::AudioBlock<const float> block, float* peaks) noexcept
{
    for (size_t start = 0; start < block.getNumSamples(); start += chunkFrames)
    {
        const auto length = juce::jmin ((size_t) chunkFrames, block.getNumSamples() - start);
        processChunk (block.getSubBlock (start, length), peaks + start);
    }
}

void TruePeakEstimator::processChunk (juce::dsp::AudioBlock<const float> chunk, float* peaks) noexcept
{
    constexpr int last = tapsPerPhase - 1;
    const int numFrames = (int) chunk.getNumSamples();
    const int numChannels = juce::jmin ((int) chunk.getNumChannels(), numPrepared);
    if (numChannels == 0 || lines.empty())
        return;

    // Four frames per step; the lines have room for the step that reaches past the chunk's end,
    // and only the chunk's frames are stored.
    std::array<float, chunkFrames + 4> chunkPeaks;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* line = lines.data() + ch * stride;
        std::memcpy (line + history, chunk.getChannelPointer ((size_t) ch), sizeof (float) * (size_t) numFrames);

        for (int i = 0; i < numFrames; i += 4)
        {
            const float* w = line + i;
            StereoLanes halfway {}, outer {}, inner {};
            for (int j = 0; j < pairs; ++j)
            {
                const StereoLanes a = load (w + j);
                const StereoLanes b = load (w + last - j);
                const StereoLanes s = a + b;
                halfway += halfwayTaps[(size_t) j] * s;
                outer += sumTaps[(size_t) j] * s;
                inner += differenceTaps[(size_t) j] * (a - b);
            }
            StereoLanes peak = larger (magnitude (outer) + magnitude (inner), magnitude (halfway));
            peak = larger (peak, magnitude (load (w + tapsPerPhase / 2)));
            if (ch > 0)
                peak = larger (peak, load (chunkPeaks.data() + i));
            std::memcpy (chunkPeaks.data() + i, &peak, sizeof peak);
        }

        std::memmove (line, line + numFrames, sizeof (float) * history);
    }
    std::memcpy (peaks, chunkPeaks.data(), sizeof (float) * (size_t) numFrames);
}
