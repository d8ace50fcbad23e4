#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

// Our VST3 and LV2 loaded as a host loads them: scanned, instantiated, prepared at every rate,
// fed audio in odd block sizes, automated, saved and restored.
namespace
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    juce::String identifier;
    juce::String searchFolder;
};

std::vector<Format> formats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, ORVANE_VST3_BUNDLE, {} },
        { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, ORVANE_LV2_URI,
          juce::File (ORVANE_LV2_BUNDLE).getParentDirectory().getFullPathName() },
    };
}

void pumpMessages()
{
    for (int i = 0; i < 50; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().make();
        if (GetParam().searchFolder.isNotEmpty())
            format->searchPathsForPlugins (juce::FileSearchPath (GetParam().searchFolder), false, false);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().identifier);
        ASSERT_EQ (found.size(), 1) << "scanning " << GetParam().identifier;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static bool processNoise (juce::AudioPluginInstance& plugin, int numSamples, int blockSize, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.6f * (2.0f * random.nextFloat() - 1.0f));
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL || std::abs (x) > 4.0f)
                        return false;
                }
        }
        return true;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

TEST_P (HostedPlugin, DescribesItselfAsAnEffect)
{
    EXPECT_EQ (description.name, "Orvane");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_P (HostedPlugin, RunsAtEveryRateAndOddBlockSize)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int block : { 1, 17, 512 })
        {
            auto plugin = instantiate (rate, block);
            ASSERT_NE (plugin, nullptr);
            plugin->prepareToPlay (rate, block);
            EXPECT_TRUE (processNoise (*plugin, 4096, block, 7)) << rate << " / " << block;
            pumpMessages(); // a hosted plug-in's latency change arrives asynchronously
            const int lookahead = (int) (rate * 0.003);
            EXPECT_EQ (plugin->getLatencySamples(), 4 + (lookahead < 9 ? 8 : lookahead)) << rate;
            plugin->releaseResources();
        }
}

TEST_P (HostedPlugin, AutomationAndStateRoundTrip)
{
    auto plugin = instantiate (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 12);

    juce::Random random (11);
    for (int step = 0; step < 50; ++step)
    {
        parameters[random.nextInt (12)]->setValueNotifyingHost (random.nextFloat());
        ASSERT_TRUE (processNoise (*plugin, 256, 256, step));
    }

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto other = instantiate (48000.0, 256);
    ASSERT_NE (other, nullptr);
    other->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages();
    // Host automation may land between a parameter's steps; a restored value sits on its grid,
    // so the two agree to within half a step (0.05 dB of the 24 dB gain ranges at most).
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (other->getParameters()[i]->getValue(), parameters[i]->getValue(), 0.0025f)
            << parameters[i]->getName (32);

    // Garbage from a host changes nothing.
    juce::MemoryBlock garbage (777);
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());
    const auto before = other->getParameters()[1]->getValue();
    other->setStateInformation (garbage.getData(), (int) garbage.getSize());
    EXPECT_EQ (other->getParameters()[1]->getValue(), before);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
