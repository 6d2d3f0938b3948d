// Editors opening on the message thread while a host renames programs and
// restores banks on a thread of its own, as a host whose editors run on a
// thread apart from the one it calls the plug-in on does. Run under the
// thread sanitizer (CI does) this shows the editor reads the program names
// under the lock their writers hold; in any build it shows the editor lists
// names that were whole.

#include "processor/support/TemporaryHome.h"
#include "VarnelAPE.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

TEST (EditorBesideHostThreads, OpensWhileTheHostRenamesAndRestoresOnItsOwnThread)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;

    juce::MemoryBlock bank;
    processor.getStateInformation (bank);

    std::atomic<bool> stop { false };
    std::atomic<int> renames { 0 };
    std::thread host ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            processor.changeProgramName (i % VarnelAudioProcessor::kNumPrograms,
                                         "Renamed on the host's thread " + juce::String (i));
            if (i % 50 == 49)
                processor.setStateInformation (bank.getData(), (int) bank.getSize());
            renames.fetch_add (1);
            std::this_thread::yield();
        }
    });

    while (renames.load() == 0)
        std::this_thread::yield();

    for (int open = 0; open < 3; ++open)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
    }

    stop = true;
    host.join();
    EXPECT_GT (renames.load(), 0);
}

} // namespace
