#include "TruePeakEstimator.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
// The half-way interpolator's length follows the rate: its lag, pairs + 2 samples, stays within
// 1.5 ms, half of a limiter's lookahead, and never takes more than 24 pairs.
constexpr double lagSeconds = 0.0015;
constexpr int fewestPairs = 3;

// The band over which a half-way interpolator of `pairs` tap pairs is flat (in units of the rate
// it runs at), and how flat it is there (relative, measured) with the lower 70 % of the band, where
// most of the energy of music lies, weighted four times: 24 pairs, 0.467 times the rate, within
// 0.0008 up to 0.33 and 0.0029 above; 10 pairs (8 kHz), 0.42, within 0.0009 and 0.0038; 3 pairs
// (below 3.3 kHz), a quarter of the rate and a little more, 0.27, within 0.0033 and 0.0114.
struct Design
{
    int pairs;
    double bandEnd;
};

constexpr Design halfwayFor (int pairs) noexcept
{
    return { pairs, juce::jmax (0.27, 0.5 - 0.8 / pairs) };
}

// The quarter points, from the twice-sampled signal, whose content lies below 0.2375 of its rate:
// within 0.0006.
constexpr Design quarter { 4, 0.2375 };
constexpr double lowerBand = 0.7, lowerBandWeight = 4.0;

// Solves the symmetric positive-definite system a x = b in place (Gaussian elimination; n is small).
void solve (std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int col = 0; col < n; ++col)
        for (int row = col + 1; row < n; ++row)
        {
            const double factor = a[(size_t) (row * n + col)] / a[(size_t) (col * n + col)];
            for (int k = col; k < n; ++k)
                a[(size_t) (row * n + k)] -= factor * a[(size_t) (col * n + k)];
            b[(size_t) row] -= factor * b[(size_t) col];
        }
    for (int row = n - 1; row >= 0; --row)
    {
        for (int k = row + 1; k < n; ++k)
            b[(size_t) row] -= a[(size_t) (row * n + k)] * b[(size_t) k];
        b[(size_t) row] /= a[(size_t) (row * n + row)];
    }
}

// The half-way interpolator: tap k weighs the two samples k + 1/2 before and after the point, so
// its response at frequency f (in units of the rate) is H(f) = sum 2 c_k cos(2 pi f (k + 1/2)).
// The taps make H as close to 1 as they can over the band, in the largest weighted error
// (Lawson's iteration: least squares, reweighted by the error until it levels out).
std::vector<double> designHalfway (Design design)
{
    const int n = design.pairs, numPoints = 16 * n + 1;
    std::vector<double> basis ((size_t) (numPoints * n)), emphasis ((size_t) numPoints),
        weights ((size_t) numPoints, 1.0), taps;
    for (int i = 0; i < numPoints; ++i)
    {
        const double f = design.bandEnd * i / (numPoints - 1);
        emphasis[(size_t) i] = f < lowerBand * design.bandEnd ? lowerBandWeight : 1.0;
        for (int k = 0; k < n; ++k)
            basis[(size_t) (i * n + k)] = 2.0 * std::cos (juce::MathConstants<double>::twoPi * f * (k + 0.5));
    }

    for (int iteration = 0; iteration < 12; ++iteration)
    {
        std::vector<double> normal ((size_t) (n * n), 0.0), target ((size_t) n, 0.0);
        for (int i = 0; i < numPoints; ++i)
            for (int j = 0; j < n; ++j)
            {
                const double weighted =
                    weights[(size_t) i] * emphasis[(size_t) i] * emphasis[(size_t) i] * basis[(size_t) (i * n + j)];
                target[(size_t) j] += weighted;
                for (int k = 0; k < n; ++k)
                    normal[(size_t) (j * n + k)] += weighted * basis[(size_t) (i * n + k)];
            }
        solve (normal, target, n);
        taps = target;

        double total = 0.0;
        for (int i = 0; i < numPoints; ++i)
        {
            double response = 0.0;
            for (int k = 0; k < n; ++k)
                response += basis[(size_t) (i * n + k)] * taps[(size_t) k];
            weights[(size_t) i] *= emphasis[(size_t) i] * std::abs (response - 1.0) + 1.0e-12;
            total += weights[(size_t) i];
        }
        for (auto& weight : weights)
            weight *= numPoints / total;
    }
    return taps;
}

// A design takes a few milliseconds, many more in the checking builds, and every estimator needs
// one at each prepare (a processor has several, a test prepares thousands): each one is designed
// once per process and kept.
std::vector<double> designedHalfway (Design design)
{
    static std::mutex lock;
    static std::map<std::pair<int, double>, std::vector<double>> designs;
    const std::scoped_lock hold (lock);
    const auto key = std::make_pair (design.pairs, design.bandEnd);
    auto found = designs.find (key);
    if (found == designs.end())
        found = designs.emplace (key, designHalfway (design)).first;
    return found->second;
}

template <typename Tap, size_t Size>
void fill (std::array<Tap, Size>& taps, Design design)
{
    const auto designed = designedHalfway (design);
    taps.fill (Tap {});
    for (size_t k = 0; k < designed.size(); ++k)
        taps[k] = Tap {} + (float) designed[k];
}

} // namespace

int TruePeakEstimator::pairsFor (double sampleRate) noexcept
{
    return juce::jlimit (fewestPairs, maxPairs, (int) (lagSeconds * sampleRate) - 2);
}

void TruePeakEstimator::prepare (double sampleRate, int numChannels, SimdLevel level)
{
    loops = TruePeakKernels::loopsFor (level);
    pairs = pairsFor (sampleRate);
    fill (halfwayTaps, halfwayFor (pairs));
    fill (quarterTaps, quarter);
    sampleHistory = 2 * pairs + 2;

    numPrepared = juce::jmax (1, numChannels);
    stride = 2 * maxPairs + 2 + chunkFrames + TruePeakKernels::stepOverrun;
    samples.assign ((size_t) (numPrepared * stride), 0.0f);
    halfway.assign ((size_t) (numPrepared * stride), 0.0f);
    lastThreeQuarter.assign ((size_t) numPrepared, 0.0f);
    reset();
}

void TruePeakEstimator::reset() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    std::fill (halfway.begin(), halfway.end(), 0.0f);
    std::fill (lastThreeQuarter.begin(), lastThreeQuarter.end(), 0.0f);
}

float TruePeakEstimator::process (juce::dsp::AudioBlock<const float> block) noexcept
{
    std::array<float, chunkFrames> peaks;
    float largest = 0.0f;
    for (size_t start = 0; start < block.getNumSamples(); start += chunkFrames)
    {
        const auto length = juce::jmin ((size_t) chunkFrames, block.getNumSamples() - start);
        processChunk (block.getSubBlock (start, length), peaks.data());
        largest = juce::jmax (largest, juce::FloatVectorOperations::findMaximum (peaks.data(), (int) length));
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
    const int numFrames = (int) chunk.getNumSamples();
    const int numChannels = juce::jmin ((int) chunk.getNumChannels(), numPrepared);
    if (numChannels == 0 || samples.empty())
        return;

    // The lines have room for the step that reaches past the chunk's end; only the chunk's frames
    // are used, and the histories are taken from within the chunk (see TruePeakKernelLoops.h).
    std::array<float, chunkFrames + TruePeakKernels::stepOverrun> chunkPeaks, threeQuarters;
    chunkPeaks.fill (0.0f);
    const int history = 2 * pairs + 2;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* const x = samples.data() + ch * stride;
        float* const h = halfway.data() + ch * stride;
        std::memcpy (x + sampleHistory, chunk.getChannelPointer ((size_t) ch), sizeof (float) * (size_t) numFrames);
        loops.estimateLine ({ x, h, halfwayTaps.data(), quarterTaps.data(), pairs, numFrames,
                              &lastThreeQuarter[(size_t) ch], chunkPeaks.data(), threeQuarters.data() });
        std::memmove (x, x + numFrames, sizeof (float) * (size_t) history);
        std::memmove (h, h + numFrames, sizeof (float) * (size_t) halfwayHistory);
    }
    std::memcpy (peaks, chunkPeaks.data(), sizeof (float) * (size_t) numFrames);
}
