/*
 * Picks entries of the editor's arpeggio menu and checks what they do to the current program, the
 * arpeggio slot, the preset files and the clipboard. A pattern exists twice, as parameters of the
 * program and as one of the processor's `arpeggios`, and the tests compare the two. Each test has
 * its own scripted editor, which collects questions in `open` and messages in `told`, so a test
 * picks an entry, looks at those lists and then answers. Slots count from 0 but their files from
 * 1: slot 11 is stored in a012.xml.
 */
#include "editor/support/EditorFixture.h"
#include "editor/support/ScriptedEditor.h"

#include "parameters/ParameterTables.h"
#include "storage/ArpeggioPresets.h"
#include "storage/XmlHelpers.h"

namespace
{

using Item = VarnelAPE::ProgramMenuItem;

class ArpeggioMenu : public EditorFixture
{
protected:
    void SetUp() override { open(); }

    void open()
    {
        // The editor works on this processor, so it has to be destroyed before the processor is
        // replaced.
        editor = std::make_unique<ScriptedEditor> (*processor);
        editor->timerCallback();
    }

    // Runs an entry without showing the menu. The origin is taken at the moment of the call, so a
    // test can change slot or program before it answers the question.
    void choose (int item) { editor->performArpeggioMenuItem (item, editor->currentOrigin()); }

    static int index (const char* name) { return tulvo::findParameterIndex (name); }

    // The program's integer and the slot's normalised value of one parameter.
    int programValue (const char* name) { return processor->getParameterInt (index (name)); }
    float slotValue (int slot, const char* name) { return processor->arpeggios[(size_t) slot].parameters[index (name)]; }
    // The normalised value held by the current program. It can be compared directly with
    // slotValue(), which programValue() with its integers cannot.
    float programStored (const char* name)
    {
        return processor->programs[(size_t) processor->getCurrentProgram()].values.parameters[index (name)];
    }

    juce::File arpeggios() const { return home.dataFolder().getChildFile ("Arpeggios"); }

    // A pattern in the current program and slot 11, named "Rise".
    void editSlotEleven()
    {
        processor->selectArpeggio (11);
        editor->timerCallback();
        // The name is written straight into the slot, while the two values below go in through the
        // processor's parameters.
        processor->arpeggios[11].name = "Rise";
        processor->setParameterInt (index ("A V00"), 3);
        processor->setParameterInt (index ("A Steps"), 7);
    }

    std::unique_ptr<ScriptedEditor> editor;
};

TEST_F (ArpeggioMenu, ListsItsSixEntriesAllEnabledOutsideALegacyBank)
{
    const struct
    {
        int id;
        const char* text;
    } expected[] = { { Item::renameItem, "Rename..." }, { Item::storeItem, "Store..." },
                     { Item::reloadItem, "Reload..." }, { Item::cutItem, "Cut" },
                     { Item::copyItem, "Copy" }, { Item::pasteItem, "Paste" } };

    std::vector<std::pair<int, juce::String>> rows;
    juce::StringArray headers;
    const juce::PopupMenu menu = editor->buildArpeggioMenu();
    // The `true` makes the iterator walk submenus too, so an entry hidden in one would also be
    // counted.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            headers.add (item.text);
        else
        {
            rows.emplace_back (item.itemID, item.text);
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_FALSE (item.isTicked) << item.text;
        }
    }
    EXPECT_EQ (headers, juce::StringArray ("Arpeggio"));
    // Must stop the test on a mismatch: the loop below indexes `expected` by the number of rows
    // and would otherwise read past its end.
    ASSERT_EQ (rows.size(), std::size (expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].first, expected[i].id);
        EXPECT_EQ (rows[i].second, expected[i].text);
    }
}

TEST_F (ArpeggioMenu, StoreWritesTheSlotsFileWithThePatternAndItsNameForTheNextStart)
{
    editSlotEleven();
    choose (Item::storeItem);
    // With no file for the slot yet, storing asks nothing. A second store does ask.
    EXPECT_TRUE (editor->open.empty());

    const juce::File file = arpeggios().getChildFile ("a012.xml");
    ASSERT_TRUE (file.existsAsFile());
    // Checked on the raw text, because the parsed tree below does not show the declaration.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto root = Xml::parseFile (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "VarnelArpeggio");
    EXPECT_EQ (root->getStringAttribute ("Name"), "Rise");

    juce::StringArray names;
    if (const auto* parameters = Xml::firstChild (*root, "Parameters"))
        for (const auto* parameter : Xml::childElements (*parameters))
            names.add (parameter->getStringAttribute ("Name"));
    // The literal count stands beside the table's own size, so an entry added to or dropped from
    // the table is noticed even if the stored file follows it.
    EXPECT_EQ (names.size(), 136);
    EXPECT_EQ ((size_t) names.size(), ArpeggioPresets::presetIndices().size());
    EXPECT_FALSE (names.contains ("A Enabled"));
    EXPECT_TRUE (names.contains ("A V00"));
    EXPECT_FALSE (names.contains ("Cutoff"));

    editor.reset();
    restartProcessor();
    EXPECT_EQ (processor->arpeggios[11].name, "Rise");
    // programValue() reads the current program, so the slot has to be selected before its restored
    // pattern can be seen there.
    processor->selectArpeggio (11);
    EXPECT_EQ (programValue ("A V00"), 3);
    EXPECT_EQ (programValue ("A Steps"), 7);
}

TEST_F (ArpeggioMenu, CancellingTheOverwriteLeavesFileAndSlot)
{
    editSlotEleven();
    choose (Item::storeItem);
    const juce::File file = arpeggios().getChildFile ("a012.xml");
    const juce::String stored = file.loadFileAsString();

    // A value other than the stored 3, so a store that went ahead despite the answer would change
    // the file's text.
    processor->setParameterInt (index ("A V00"), 9);
    // Read after the edit, so the comparison at the end covers only what the cancelled store does.
    const float slotBefore = slotValue (11, "A V00");
    choose (Item::storeItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Store Arpeggio");
    EXPECT_EQ (editor->open.front().message, "Overwrite arpeggio on disk?");
    editor->answer (false);
    EXPECT_EQ (file.loadFileAsString(), stored);
    EXPECT_EQ (slotValue (11, "A V00"), slotBefore);
}

TEST_F (ArpeggioMenu, AFailedStoreLeavesTheSlotAsItWasAndSaysSo)
{
    // With no folder to write into (a file stands in its place) and with a
    // folder where the file belongs: neither can be written, whoever runs this.
    editSlotEleven();
    // Set in the slot alone, not in the program, so a failed store that had already copied the
    // program over the slot would be noticed.
    processor->arpeggios[11].parameters[index ("A V01")] = 0.75f;
    const float v00 = slotValue (11, "A V00");

    ASSERT_TRUE (arpeggios().deleteRecursively());
    ASSERT_TRUE (arpeggios().replaceWithText ("not a folder"));
    choose (Item::storeItem);
    EXPECT_EQ (editor->told.size(), 1u);
    EXPECT_EQ (slotValue (11, "A V00"), v00);
    EXPECT_EQ (slotValue (11, "A V01"), 0.75f);
    EXPECT_EQ (processor->arpeggios[11].name, "Rise");

    ASSERT_TRUE (arpeggios().deleteFile());
    // Creating "inside" also creates its parent, which makes a012.xml a folder that is not empty
    // and that no file can replace.
    ASSERT_TRUE (arpeggios().getChildFile ("a012.xml").getChildFile ("inside").create());
    choose (Item::storeItem);
    // Something already exists under the file's name, so the overwrite question comes first and
    // must be accepted to reach the failing write.
    ASSERT_EQ (editor->open.size(), 1u);
    editor->answer (true);
    EXPECT_EQ (editor->told.size(), 2u);
    EXPECT_EQ (slotValue (11, "A V00"), v00);
    EXPECT_EQ (slotValue (11, "A V01"), 0.75f);
}

TEST_F (ArpeggioMenu, RenameKeepsThirtyOneCharactersInTheSlotAndThePresetList)
{
    processor->selectArpeggio (4);
    editor->timerCallback();
    // Forty characters; the 31 that remain are three full runs of the digits and one more "0".
    const juce::String typed = juce::String::repeatedString ("0123456789", 4);
    choose (Item::renameItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Rename Arpeggio");
    EXPECT_EQ (editor->open.front().message, "Enter arpeggio name");
    editor->answer (true, typed);
    EXPECT_EQ (processor->arpeggios[4].name, typed.substring (0, 31));
    EXPECT_EQ (editor->getReferences().aPreset->dropdown.items[4], "005. " + typed.substring (0, 31));
    // Renaming touches the slot and the list only; a file appears when the arpeggio is stored.
    EXPECT_FALSE (arpeggios().getChildFile ("a005.xml").exists());
}

TEST_F (ArpeggioMenu, ReloadWithoutAFileGivesProgramAndSlotTheDefaults)
{
    editSlotEleven();
    // Gives the slot a value of its own next to the program's 3, so both have to be reset for the
    // checks below to hold.
    processor->arpeggios[11].parameters[index ("A V00")] = 0.5f;
    VarnelAudioProcessor::ProgramValues defaults {};
    processor->setProgramDefaults (defaults);

    choose (Item::reloadItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Reload Arpeggio");
    EXPECT_EQ (editor->open.front().message, "Reload arpeggio from disk?");
    editor->answer (true);
    EXPECT_EQ (programStored ("A V00"), defaults.parameters[index ("A V00")].load());
    EXPECT_EQ (slotValue (11, "A V00"), defaults.parameters[index ("A V00")].load());
    EXPECT_EQ (processor->arpeggios[11].name, "Rise");
}

TEST_F (ArpeggioMenu, CopyAndPasteCarryThePatternIntoProgramAndSlotAndNothingElse)
{
    editSlotEleven();
    // Cutoff is 20 when the pattern is copied and 90 when it is pasted. A clipboard that carried
    // more than the arpeggio would bring the 20 back.
    processor->setParameterInt (index ("Cutoff"), 20);
    choose (Item::copyItem);
    EXPECT_TRUE (editor->clipboard.contains ("VarnelArpeggio"));
    EXPECT_FALSE (editor->clipboard.contains ("Rise"));

    choose (Item::cutItem);
    // Shows that the 3 is really gone, so finding it again after the paste proves that it came
    // from the clipboard.
    EXPECT_NE (programValue ("A V00"), 3);
    EXPECT_EQ (processor->arpeggios[11].name, "Rise");

    processor->setParameterInt (index ("Cutoff"), 90);
    choose (Item::pasteItem);
    EXPECT_EQ (programValue ("A V00"), 3);
    EXPECT_EQ (programValue ("A Steps"), 7);
    EXPECT_EQ (programValue ("Cutoff"), 90);
    EXPECT_EQ (slotValue (11, "A V00"), programStored ("A V00"));
}

TEST_F (ArpeggioMenu, PastingAProgramOrBrokenTextChangesNothing)
{
    editSlotEleven();
    const float program = programStored ("A V00");
    const float slot = slotValue (11, "A V00");
    // The first text is well formed but has a program's root element; the second has the right
    // root but never closes it.
    const char* const texts[] = {
        "<VarnelProgram><Parameters><Parameter Name=\"A V00\" Value=\"0.9\"/></Parameters></VarnelProgram>",
        "<VarnelArpeggio><Parameters><Parameter Name=\"A V00\" Value=\"0.9\"/></Parameters>",
        "arpeggio",
        "",
    };
    for (const char* text : texts)
    {
        editor->clipboard = text;
        choose (Item::pasteItem);
        EXPECT_EQ (programStored ("A V00"), program) << text;
        EXPECT_EQ (slotValue (11, "A V00"), slot) << text;
    }
}

TEST_F (ArpeggioMenu, AnAnswerAfterTheSlotOrProgramChangedIsDropped)
{
    editSlotEleven();
    choose (Item::storeItem);
    const juce::String stored = arpeggios().getChildFile ("a012.xml").loadFileAsString();

    choose (Item::storeItem);
    processor->selectArpeggio (2);
    editor->answer (true);
    // a003.xml would belong to slot 2, the slot selected when the answer arrived.
    EXPECT_FALSE (arpeggios().getChildFile ("a003.xml").exists());
    EXPECT_EQ (arpeggios().getChildFile ("a012.xml").loadFileAsString(), stored);

    processor->selectArpeggio (11);
    const float v00 = programStored ("A V00");
    choose (Item::reloadItem);
    processor->setCurrentProgram (3);
    editor->answer (true);
    // Reads program 0 directly, since programStored() now follows the switch to program 3.
    EXPECT_EQ (processor->programs[0].values.parameters[index ("A V00")].load(), v00);
}

} // namespace
