#include "PluginProcessor.h"

#include "engine/GainStages.h"

namespace
{
constexpr int maxWorkingChannels = 2;
}

OrvaneProcessor::OrvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Orvane", createLayout())
{
}

OrvaneProcessor::~OrvaneProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrvaneProcessor::createLayout()
{
    return createParameterLayout();
}

const juce::String OrvaneProcessor::getName() const
{
    return "Orvane";
}
double OrvaneProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool OrvaneProcessor::acceptsMidi() const
{
    return false;
}
bool OrvaneProcessor::producesMidi() const
{
    return false;
}
bool OrvaneProcessor::isMidiEffect() const
{
    return false;
}
bool OrvaneProcessor::hasEditor() const
{
    return true;
}
int OrvaneProcessor::getNumPrograms()
{
    return 1;
}
int OrvaneProcessor::getCurrentProgram()
{
    return 0;
}
void OrvaneProcessor::setCurrentProgram (int) {}
const juce::String OrvaneProcessor::getProgramName (int)
{
    return {};
}
void OrvaneProcessor::changeProgramName (int, const juce::String&) {}
void OrvaneProcessor::releaseResources() {}

juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool OrvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void OrvaneProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    const auto values = parameters.read();
    controls.prepare (sampleRate, computeControlTargets (values, ListenState::Off, loadAutoSettings(),
                                                         kModes[(size_t) values.mode].makeupDb));

    dryBuffer.setSize (maxWorkingChannels, preparedBlockSize, false, false, false);
    dryBuffer.clear();

    setLatencySamples (0);
    lastMode = -1;
}

void OrvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = juce::jmin (buffer.getNumChannels(), maxWorkingChannels);
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0 || preparedBlockSize == 0)
        return;

    // A host may deliver more than it announced; every buffer is sized for the announced block, so
    // a longer one is processed in slices of that size rather than grown on the audio thread.
    juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, numSamples - start);
        processSlice (whole.getSubBlock ((size_t) start, (size_t) length));
    }
}

AutoSettings OrvaneProcessor::loadAutoSettings() const noexcept
{
    AutoSettings s;
    s.dehissPercent = autoDehiss.load();
    s.revivePercent = autoRevive.load();
    s.drive = autoDrive.load();
    s.warmthPercent = autoWarmth.load();
    s.gainDb = autoGainDb.load();
    return s;
}

void OrvaneProcessor::processSlice (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    const auto values = parameters.read();
    const auto& mode = kModes[(size_t) values.mode];
    lastMode = values.mode;

    controls.setTargets (computeControlTargets (values, listenState.load(), loadAutoSettings(), mode.makeupDb));
    controls.advanceBlockRate (numSamples);

    publishPeak (inputPeak, applyRampedGain (block, controls.inputGain));

    auto dry = juce::dsp::AudioBlock<float> (dryBuffer)
                   .getSubsetChannelBlock (0, numChannels)
                   .getSubBlock (0, (size_t) numSamples);
    dry.copyFrom (block);

    publishPeak (outputPeak, mixWithDry (block, dry, controls.mix, controls.outputGain));
}

void OrvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneProcessor();
}
