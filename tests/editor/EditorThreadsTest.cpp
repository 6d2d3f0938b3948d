// A host may restore a chunk on a thread of its own while the editor is being
// built on the message thread. Run under the thread sanitizer (the tsan tree
// builds this target) it shows that the editor reads the names and lists a
// restore replaces only under the processor's program lock; in any build, that
// the lists it fills hold together.

#include "editor/support/EditorFixture.h"

#include <atomic>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

juce::MemoryBlock bankChunkNamed (VarnelAudioProcessor& processor, const juce::String& prefix)
{
    for (int i = 0; i < VarnelAudioProcessor::kNumPrograms; ++i)
        processor.changeProgramName (i, prefix + juce::String (i) + " with a name long enough to live on the heap");
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Only the three lists: the part of the build that reads the names.
const char* const listsDocument = "<GUI><Selector Name='Bank'/><Selector Name='Program'/>"
                                  "<Selector Name='A Preset'/></GUI>";

} // namespace

class EditorThreads : public EditorFixture {};

TEST_F (EditorThreads, TheEditorBuildsItsListsWhileAnotherThreadRestoresBankChunks)
{
    const auto first = bankChunkNamed (*processor, "First ");
    const auto second = bankChunkNamed (*processor, "Second ");

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&] {
        while (! stop.load() || restores.load() < 4)
        {
            const auto& chunk = restores.load() % 2 == 0 ? first : second;
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
            restores.fetch_add (1);
        }
    });

    // A whole editor, then its lists rebuilt over and over, each build
    // meeting restores under way.
    auto editor = openEditor();
    const auto lists = juce::parseXML (listsDocument);
    ASSERT_NE (lists, nullptr);
    for (int build = 0; build < 20 || restores.load() < 4; ++build)
        editor->buildLayout (*lists);

    stop = true;
    host.join();

    // Once the host is done, a build shows the last restore's names.
    editor->buildLayout (*lists);
    const auto* program = editor->getReferences().program;
    ASSERT_NE (program, nullptr);
    ASSERT_EQ (program->dropdown.items.size(), VarnelAudioProcessor::kNumPrograms);
    for (int i = 0; i < VarnelAudioProcessor::kNumPrograms; ++i)
        EXPECT_EQ (program->dropdown.items[i],
                   juce::String (i + 1).paddedLeft ('0', 3) + ". " + processor->programs[(size_t) i].name);
    EXPECT_EQ (editor->getReferences().aPreset->dropdown.items.size(), VarnelAudioProcessor::kNumArpeggios);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
