#include "Songs.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <complex>
#include <vector>

namespace songs
{
namespace
{
const auto twoPi = juce::MathConstants<double>::twoPi;

// The section's level factor at time t of a song of `seconds`: intro, verse, chorus, verse.
double sectionLevel (double t, double seconds, double intro, double verse, double chorus)
{
    const auto part = t / seconds;
    return part < 0.1 ? intro : part < 0.45 ? verse : part < 0.8 ? chorus : verse;
}

// What a recording's converters leave of a mix: nothing above 0.44 of the sample rate (a 255-tap
// Blackman-windowed sinc, its cut-off at 0.43 fs, its stopband more than 70 dB down). The
// convolution runs block by block through the FFT (overlap-save): minutes of song are made in a
// fraction of the time a direct form takes, which matters most in the sanitizer builds.
juce::AudioBuffer<float> bandLimited (juce::AudioBuffer<float> mix)
{
    constexpr int taps = 255, centre = taps / 2, fftOrder = 12, fftSize = 1 << fftOrder;
    constexpr int hop = fftSize - taps + 1;
    constexpr double cutoff = 0.43;
    std::array<double, taps> kernel {};
    double sum = 0.0;
    for (int k = 0; k < taps; ++k)
    {
        const auto x = k - centre;
        const auto sinc = x == 0 ? 2.0 * cutoff : std::sin (twoPi * cutoff * x) / (juce::MathConstants<double>::pi * x);
        const auto phase = twoPi * k / (taps - 1);
        kernel[(size_t) k] = sinc * (0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase));
        sum += kernel[(size_t) k];
    }

    juce::dsp::FFT fft (fftOrder);
    std::vector<float> response (2 * fftSize, 0.0f), block (2 * fftSize);
    for (int k = 0; k < taps; ++k)
        response[(size_t) k] = (float) (kernel[(size_t) k] / sum);
    fft.performRealOnlyForwardTransform (response.data());

    // Output sample i is the full convolution's sample i + centre; block b of overlap-save yields
    // the full convolution's samples b * hop to (b + 1) * hop - 1 from the input's samples
    // b * hop - (taps - 1) onwards.
    const auto length = mix.getNumSamples();
    std::vector<float> source ((size_t) length);
    for (int ch = 0; ch < mix.getNumChannels(); ++ch)
    {
        std::copy_n (mix.getReadPointer (ch), length, source.begin());
        auto* out = mix.getWritePointer (ch);
        for (int first = centre / hop * hop; first < length + centre; first += hop)
        {
            std::fill (block.begin(), block.end(), 0.0f);
            for (int j = 0; j < fftSize; ++j)
                if (const auto n = first - (taps - 1) + j; n >= 0 && n < length)
                    block[(size_t) j] = source[(size_t) n];
            fft.performRealOnlyForwardTransform (block.data());
            for (int bin = 0; bin < fftSize; ++bin)
            {
                const std::complex<float> a (block[(size_t) (2 * bin)], block[(size_t) (2 * bin + 1)]);
                const std::complex<float> b (response[(size_t) (2 * bin)], response[(size_t) (2 * bin + 1)]);
                const auto product = a * b;
                block[(size_t) (2 * bin)] = product.real();
                block[(size_t) (2 * bin + 1)] = product.imag();
            }
            fft.performRealOnlyInverseTransform (block.data());
            for (int j = taps - 1; j < fftSize; ++j)
                if (const auto i = first + j - (taps - 1) - centre; i >= 0 && i < length)
                    out[i] = block[(size_t) j];
        }
    }
    return mix;
}
} // namespace

juce::AudioBuffer<float> soft (int numChannels, double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> mix (numChannels, length);
    juce::Random random (41);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto level = sectionLevel (t, seconds, 0.3, 0.7, 1.25);
        const auto beat = std::fmod (t, 0.5), tick = std::fmod (t + 0.25, 0.5);
        const auto thump = 0.3 * std::exp (-beat / 0.08) * std::sin (twoPi * 55.0 * beat);
        const auto chord = 0.012 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t));
        const auto noise = 0.15 * std::exp (-tick / 0.015) * (2.0 * random.nextDouble() - 1.0);
        for (int ch = 0; ch < numChannels; ++ch)
            mix.setSample (ch, i, (float) (level * (thump + chord + noise)));
    }
    return bandLimited (std::move (mix));
}

juce::AudioBuffer<float> brickwalled (int numChannels, double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> mix (numChannels, length);
    juce::Random random (42);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto drive = sectionLevel (t, seconds, 0.9, 1.1, 1.3);
        const auto beat = std::fmod (t, 0.5);
        const auto kick = 0.6 * std::exp (-beat / 0.1) * std::sin (twoPi * 50.0 * beat);
        const auto chord = 0.25 * (std::sin (twoPi * 110.0 * t) + std::sin (twoPi * 164.8 * t));
        const auto dense = drive * (kick + chord + 0.2 * (2.0 * random.nextDouble() - 1.0));
        for (int ch = 0; ch < numChannels; ++ch)
            mix.setSample (ch, i, (float) juce::jlimit (-0.98, 0.98, dense));
    }
    return bandLimited (std::move (mix));
}

juce::AudioBuffer<float> withChorus (int numChannels, double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> mix (numChannels, length);
    juce::Random random (43);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto section = t > seconds / 3.0 && t < 2.0 * seconds / 3.0 ? 2.0 : 1.0;
        const auto beat = std::fmod (t, 0.5);
        const auto kick = 0.25 * std::exp (-beat / 0.06) * std::sin (twoPi * 60.0 * beat);
        const auto bass = 0.08 * std::sin (twoPi * 55.0 * t + 2.0 * std::sin (twoPi * 0.5 * t));
        for (int ch = 0; ch < numChannels; ++ch)
            mix.setSample (ch, i, (float) (section * (kick + bass + 0.03 * (2.0 * random.nextDouble() - 1.0))));
    }
    return bandLimited (std::move (mix));
}

juce::AudioBuffer<float> playedTwice (const juce::AudioBuffer<float>& song)
{
    const auto length = song.getNumSamples();
    juce::AudioBuffer<float> twice (song.getNumChannels(), 2 * length);
    for (int ch = 0; ch < song.getNumChannels(); ++ch)
    {
        twice.copyFrom (ch, 0, song, ch, 0, length);
        twice.copyFrom (ch, length, song, ch, 0, length);
    }
    return twice;
}
} // namespace songs
