#include "KWeighting.h"

#include <cmath>

namespace KWeighting
{
namespace
{
struct Prototype
{
    double frequencyHz, q;
};

constexpr Prototype shelfPrototype { 1681.974450955533, 0.7071752369554196 };
constexpr double shelfHighGain = 1.5848647011308556; // about +4 dB
constexpr double shelfBandGain = 1.2587209302325617;
constexpr Prototype highPassPrototype { 38.13547087602444, 0.5003270373238773 };

double warped (double frequencyHz, double sampleRate)
{
    return std::tan (3.14159265358979323846 * frequencyHz / sampleRate);
}
} // namespace

BiquadCoefficients shelf (double sampleRate) noexcept
{
    const double k = warped (shelfPrototype.frequencyHz, sampleRate), q = shelfPrototype.q;
    const double a0 = 1.0 + k / q + k * k;
    return { (shelfHighGain + shelfBandGain * k / q + k * k) / a0, 2.0 * (k * k - shelfHighGain) / a0,
             (shelfHighGain - shelfBandGain * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
             (1.0 - k / q + k * k) / a0 };
}

BiquadCoefficients highPass (double sampleRate) noexcept
{
    const double k = warped (highPassPrototype.frequencyHz, sampleRate), q = highPassPrototype.q;
    const double a0 = 1.0 + k / q + k * k;
    // The numerator stays 1, -2, 1 as BS.1770 gives it: scaling it by 1 / a0 would lower every
    // reading by 20 log10 (a0), 0.04 dB at 48 kHz and 0.19 dB at 11 kHz.
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}
} // namespace KWeighting

int LoudnessHistogram::binFor (double blockLoudness) noexcept
{
    const double bin = std::floor ((blockLoudness + 80.0) * 2.0);
    return bin < 0.0 ? 0 : (bin > numBins - 1 ? numBins - 1 : (int) bin);
}

void LoudnessHistogram::addBlock (double blockLoudness) noexcept
{
    ++counts[(size_t) binFor (blockLoudness)];
}

double LoudnessHistogram::integratedLoudness() const noexcept
{
    constexpr int firstGatedBin = 20; // -70 LUFS
    auto edge = [] (int bin) { return 0.5 * bin - 80.0; };

    auto meanOver = [this, edge] (double gateLufs, double& blockCount)
    {
        double energy = 0.0;
        blockCount = 0.0;
        for (int i = firstGatedBin; i < numBins; ++i)
            if (edge (i) >= gateLufs && counts[(size_t) i] > 0)
            {
                blockCount += counts[(size_t) i];
                energy += counts[(size_t) i] * std::pow (10.0, edge (i) / 10.0);
            }
        return blockCount > 0.0 ? energy / blockCount : 0.0;
    };

    double blocks = 0.0;
    const double absoluteMean = meanOver (-1000.0, blocks);
    if (blocks == 0.0)
        return -70.0;

    const double relativeGate = 10.0 * std::log10 (absoluteMean) - 10.0;
    const double gatedMean = meanOver (relativeGate, blocks);
    return blocks > 0.0 ? 10.0 * std::log10 (gatedMean) : -70.0;
}
