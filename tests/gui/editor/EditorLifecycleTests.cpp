#include "EditorTestSupport.h"

#include "support/MessagePump.h"
#include "support/Signals.h"

#include <atomic>
#include <thread>

namespace
{
// What a host does to an editor while the song plays: open it, let it refresh, drag something,
// press RE-LISTEN, close it, again and again. Leaks show in debug builds (JUCE's leak detector) and
// under the address sanitizer; races under the thread sanitizer.
TEST (EditorLifecycle, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    EditorTest::UpdateSandbox sandbox;
    sandbox.offer ("1.3.0"); // the pill shows, so its drawing and details panel take part

    OrvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    EditorTest::setParameter (processor, "orv", 1.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            auto source = signals::noise (2, 256, 0.5f, 17);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop)
            {
                buffer.makeCopyOf (source, true);
                processor.processBlock (buffer, midi);
                ++blocks;
            }
        });

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* orvane = dynamic_cast<OrvaneEditor*> (editor.get());
        ASSERT_NE (orvane, nullptr);

        if (round % 3 == 1)
            editor->setSize (1300, 613);
        if (round % 4 == 2)
            orvane->getUpdatePill()->showDetails();

        for (int tick = 0; tick < 4; ++tick)
        {
            orvane->tick();
            pumpMessages (10);
        }
        processor.restartListening();
        orvane->getToneKnobs()[1]->getSlider().setValue (2.0 + round * 0.5, juce::sendNotificationSync);
        editor->createComponentSnapshot (editor->getLocalBounds());

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EditorTest::dispatchPending();
}
} // namespace
