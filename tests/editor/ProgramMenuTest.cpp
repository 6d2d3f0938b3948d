/*
 * Drives the editor's program menu and checks what its entries do to the processor's programs, the
 * bank folder on disk, the clipboard and the user settings. The tests work through a
 * ScriptedEditor, which collects dialogs in `open`, notices in `told` and copied text in
 * `clipboard`, so a test picks an entry with choose() and settles the question with answer(). A
 * pick carries an origin, the state it was made for; several tests change the program, the
 * arpeggio slot or the bank in between and expect the entry or the answer to be dropped. An editor
 * has to be made with open() or openWithBank() before a test uses choose().
 */
#include "editor/support/EditorFixture.h"
#include "editor/support/HostRecorder.h"
#include "editor/support/ScriptedEditor.h"

#include "EditorSettings.h"
#include "parameters/ParameterTables.h"
#include "storage/BankFolder.h"
#include "storage/ProgramVersionConversion.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{

using Item = VarnelAPE::ProgramMenuItem;

// Copies what the tests compare out of a menu item, so the rows outlive the temporary PopupMenu
// they are read from.
struct MenuRow
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Every selectable entry of the menu and its sub-menu, in menu order.
std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    // The true makes the iterator descend into sub-menus, which puts their entries in one flat
    // list with the top-level ones.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and section headers have ID 0 in JUCE, and so by default has the item that
        // opens a sub-menu; none of them can be chosen.
        if (item.itemID != 0)
            rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return rows;
}

// The result points into the vector passed in, so it is good only while that vector lives
// unchanged. Null means that no row has the ID.
const MenuRow* rowWithId (const std::vector<MenuRow>& rows, int id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Compares raw bytes, which is stricter than comparing numbers: 0.0f and -0.0f count as different,
// and a round trip through text has to restore the very same bits.
bool sameValues (const VarnelAudioProcessor::ProgramValues& a, const VarnelAudioProcessor::ProgramValues& b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// Every file under the folder, with its contents, to prove nothing was
// written anywhere.
std::map<juce::String, juce::String> filesUnder (const juce::File& folder)
{
    std::map<juce::String, juce::String> files;
    // Takes files only, at every depth, so a new empty folder goes unnoticed. Names ending in
    // .settings are left out, so a settings file written between two snapshots makes no
    // difference.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (! entry.getFile().getFileName().endsWith (".settings"))
            files[entry.getFile().getFullPathName()] = entry.getFile().loadFileAsString();
    return files;
}

// Adds an editor and shorthands for the current program to the common fixture. The two ways to
// open differ in one point: whether a bank folder exists when the processor starts.
class ProgramMenu : public EditorFixture
{
protected:
    // A processor whose current bank is the folder "Mine", and an editor.
    void openWithBank()
    {
        // The folder is made before the restart, because the processor already running has started
        // without it. Bank 0 is then this folder, as long as no other sorts before it.
        ASSERT_TRUE (bankFolder().createDirectory());
        restartProcessor();
        ASSERT_EQ (processor->currentBank.load(), 0);
        open();
    }

    void open()
    {
        // Makes by hand one pass of the editor's timer, so the editor has taken in the processor's
        // state before the test acts.
        editor = std::make_unique<ScriptedEditor> (*processor);
        editor->timerCallback();
    }

    juce::File bankFolder() const { return home.dataFolder().getChildFile ("Banks").getChildFile ("Mine"); }

    // Takes the origin at the moment of the pick, so the entry itself is up to date. Tests of late
    // picks call performProgramMenuItem with an origin they kept from earlier.
    void choose (int item) { editor->performProgramMenuItem (item, editor->currentOrigin()); }

    // Gives the live record, so a test can set a name or read values of a program that is not the
    // current one. setParameter and parameter below work on the current program instead.
    VarnelAudioProcessor::ProgramRecord& program (int index) { return processor->programs[(size_t) index]; }

    void setParameter (const char* name, int value)
    {
        processor->setParameterInt (tulvo::findParameterIndex (name), value);
    }
    int parameter (const char* name) { return processor->getParameterInt (tulvo::findParameterIndex (name)); }

    // As a member of the derived class it is destroyed before the members of EditorFixture, among
    // them the processor it was built on.
    std::unique_ptr<ScriptedEditor> editor;
};

// Runs the menu twice, first with no bank at all and then with a bank folder, since only the
// folder decides whether Store and Reload can be chosen.
TEST_F (ProgramMenu, ListsItsEntriesInOrderWithStoreAndReloadOnlyForABankFolder)
{
    open();
    ASSERT_TRUE (processor->banks.isEmpty());

    const struct
    {
        int id;
        const char* text;
    } expected[] = {
        { Item::renameItem, "Rename..." }, { Item::storeItem, "Store..." }, { Item::reloadItem, "Reload..." },
        { Item::cutItem, "Cut" }, { Item::copyItem, "Copy" }, { Item::pasteItem, "Paste" },
        { Item::darkThemeItem, "Dark Theme" }, { Item::size75Item, "75%" }, { Item::size100Item, "100%" },
        { Item::size150Item, "150%" }, { Item::size200Item, "200%" }, { Item::tooltipsItem, "Tooltips" },
        { Item::manualItem, "Manual" }, { Item::webSiteItem, "Web Site" },
    };

    const auto rows = rowsOf (editor->buildProgramMenu());
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ (rows.size(), std::size (expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].id, expected[i].id);
        EXPECT_EQ (rows[i].text, expected[i].text);
        // Expects exactly these two greyed out: for Cut needsFolder is false, so enabled must be
        // true, and for Store it is the other way round.
        const bool needsFolder = rows[i].id == Item::storeItem || rows[i].id == Item::reloadItem;
        EXPECT_EQ (rows[i].enabled, ! needsFolder) << rows[i].text;
    }

    // The editor has to go first: openWithBank() replaces the processor this one refers to.
    editor.reset();
    openWithBank();
    for (const auto& row : rowsOf (editor->buildProgramMenu()))
        EXPECT_TRUE (row.enabled) << row.text;
}

TEST_F (ProgramMenu, TicksTheSettingsAsStoredAndItsChoicesChangeThem)
{
    open();
    settings().setValue (EditorSettings::guiSizeKey, 150);
    settings().setValue (EditorSettings::darkThemeKey, true);
    settings().setValue (EditorSettings::tooltipsKey, false);

    // The settings were written behind the open editor's back and nothing was applied, so these
    // ticks can only come from the settings as read while the menu is built.
    auto rows = rowsOf (editor->buildProgramMenu());
    EXPECT_TRUE (rowWithId (rows, Item::size150Item)->ticked);
    EXPECT_FALSE (rowWithId (rows, Item::size100Item)->ticked);
    EXPECT_TRUE (rowWithId (rows, Item::darkThemeItem)->ticked);
    EXPECT_FALSE (rowWithId (rows, Item::tooltipsItem)->ticked);

    // Theme and tooltips are toggles: dark goes from true to false, tooltips from false to true. A
    // size entry sets its own value, here 75 in place of 150.
    choose (Item::size75Item);
    choose (Item::darkThemeItem);
    choose (Item::tooltipsItem);
    EXPECT_FLOAT_EQ (editor->getScale(), 0.75f);
    // The editor is 1024 wide at 100 per cent, and 1024 * 0.75 = 768.
    EXPECT_EQ (editor->getWidth(), 768);
    EXPECT_NE (editor->getTooltipWindow(), nullptr);

    // A built menu is a snapshot, so the new ticks need a new one.
    rows = rowsOf (editor->buildProgramMenu());
    EXPECT_TRUE (rowWithId (rows, Item::size75Item)->ticked);
    EXPECT_FALSE (rowWithId (rows, Item::size150Item)->ticked);
    EXPECT_FALSE (rowWithId (rows, Item::darkThemeItem)->ticked);
    EXPECT_TRUE (rowWithId (rows, Item::tooltipsItem)->ticked);
}

TEST_F (ProgramMenu, RenameKeepsThirtyOneCharactersAndShowsThemInTheProgramList)
{
    open();
    processor->setCurrentProgram (2);
    editor->timerCallback();
    // Four times ten letters make 40 characters, nine more than are kept; the 31st is the "a" that
    // opens the fourth group.
    const juce::String typed = juce::String::repeatedString ("abcdefghij", 4);

    choose (Item::renameItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Rename Program");
    EXPECT_EQ (editor->open.front().message, "Enter program name");
    editor->answer (true, typed);

    EXPECT_EQ (program (2).name, typed.substring (0, 31));
    // The list counts from one in three digits, so program index 2 shows as "003. ". No timer pass
    // is made in between: the rename itself has to update the text.
    EXPECT_EQ (editor->getReferences().program->getText(), "003. " + typed.substring (0, 31));

    // Cancel keeps the name.
    choose (Item::renameItem);
    // The dialog starts from the shortened name that was kept, not from the 40 characters typed
    // before.
    EXPECT_EQ (editor->open.front().initialName, typed.substring (0, 31));
    editor->answer (false, "Other");
    EXPECT_EQ (program (2).name, typed.substring (0, 31));
}

// A host shows the program's name and reads it again only when told.
TEST_F (ProgramMenu, ARenameTellsTheHostToShowTheNewName)
{
    openWithBank();
    HostRecorder host (*processor);

    choose (Item::renameItem);
    // Cancel hands over the typed name as well, so this shows that the button decides, and that
    // the host hears nothing when the name stays.
    editor->answer (false, "Carla Lead");
    EXPECT_EQ (host.displayUpdates, 0);

    choose (Item::renameItem);
    editor->answer (true, "Carla Lead");
    EXPECT_EQ (program (0).name, "Carla Lead");
    EXPECT_EQ (host.displayUpdates, 1);

    // The name a nameless program is given as it is stored, too.
    processor->setCurrentProgram (1);
    // Cleared after the program switch, so that only what Store causes is counted.
    host.displayUpdates = 0;
    choose (Item::storeItem);
    editor->answer (true, "Bright Saw");
    EXPECT_EQ (program (1).name, "Bright Saw");
    EXPECT_EQ (host.displayUpdates, 1);
}

// Follows one program through a first store, a cancelled overwrite, a confirmed overwrite and a
// reload, using Cutoff to tell which state the file holds.
TEST_F (ProgramMenu, StoreWritesTheNumberedFileAndAsksBeforeOverwriting)
{
    openWithBank();
    processor->setCurrentProgram (4);
    program (4).name = "Bright";
    setParameter ("Cutoff", 90);

    choose (Item::storeItem);
    // The program has a name and its file does not exist yet, so neither the name question nor the
    // overwrite question comes up.
    EXPECT_TRUE (editor->open.empty());
    // File names count from one, as the program list does: index 4 is 005.xml.
    const juce::File file = bankFolder().getChildFile ("005.xml");
    ASSERT_TRUE (file.existsAsFile());

    const juce::String text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 60);
    // More than three lines shows that the document is broken into lines, not written as one long
    // one.
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 3);
    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "VarnelProgram");
    EXPECT_EQ (root->getStringAttribute ("Name"), "Bright");
    EXPECT_TRUE (root->hasAttribute ("Version"));

    // Overwriting asks; Cancel leaves the file as it was, byte for byte.
    juce::MemoryBlock before;
    // Compared as raw bytes, because decoding to a string could hide a difference in encoding or
    // line ends.
    ASSERT_TRUE (file.loadFileAsData (before));
    setParameter ("Cutoff", 10);
    choose (Item::storeItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Store Program");
    EXPECT_EQ (editor->open.front().message, "Overwrite program on disk?");
    editor->answer (false);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);

    // Ok overwrites, and the file reads back as the program now is.
    choose (Item::storeItem);
    editor->answer (true);
    // By now 90 was stored first and 10 stored over it; 50 exists in memory only. Reading back 10
    // shows both that the overwrite reached the disk and that Reload replaced the unsaved value.
    setParameter ("Cutoff", 50);
    choose (Item::reloadItem);
    ASSERT_EQ (editor->open.size(), 1u);
    EXPECT_EQ (editor->open.front().title, "Reload Program");
    EXPECT_EQ (editor->open.front().message, "Reload program from disk?");
    editor->answer (true);
    EXPECT_EQ (parameter ("Cutoff"), 10);
    EXPECT_EQ (program (4).name, "Bright");
    // Failures are reported through `told`, so an empty list means that every store and reload
    // here succeeded.
    EXPECT_TRUE (editor->told.empty());
}

// The name question is an offer, not a condition: Ok stores under the typed name, Cancel stores
// just the same with the name left empty.
TEST_F (ProgramMenu, StoringANamelessProgramAsksForANameAndStoresEvenOnCancel)
{
    const struct
    {
        bool ok;
        const char* typed;
        // Expected both in the file's Name attribute and in the program in memory.
        const char* stored;
    } cases[] = { { true, "Pad", "Pad" }, { false, "Pad", "" } };

    openWithBank();
    int index = 0;
    for (const auto& c : cases)
    {
        // Each case takes a program of its own, so its file does not exist yet and no overwrite
        // question follows the name question.
        processor->setCurrentProgram (index);
        program (index).name = {};
        choose (Item::storeItem);
        ASSERT_EQ (editor->open.size(), 1u);
        EXPECT_EQ (editor->open.front().title, "Name Program");
        editor->answer (c.ok, c.typed);

        const auto root = juce::parseXML (bankFolder().getChildFile (BankFolder::programFileName (index)));
        ASSERT_NE (root, nullptr) << index;
        EXPECT_EQ (root->getStringAttribute ("Name"), c.stored);
        EXPECT_EQ (program (index).name, c.stored);
        ++index;
    }
}

TEST_F (ProgramMenu, WithoutABankFolderStoreAndReloadTouchNothing)
{
    open();
    processor->setCurrentProgram (4);
    program (4).name = "Bright";
    const auto before = filesUnder (home.path());
    const auto values = program (4).values;

    choose (Item::storeItem);
    choose (Item::reloadItem);
    // Says nothing about how many dialogs appear. Whatever opens is confirmed, so that even an Ok
    // must leave files and values alone.
    while (! editor->open.empty())
        editor->answer (true);

    EXPECT_EQ (filesUnder (home.path()), before);
    // A default File has an empty path, and a file name appended to that lands in the root folder.
    // This lies outside the home folder, where filesUnder would not see it.
    EXPECT_FALSE (juce::File ("/005.xml").exists());
    EXPECT_TRUE (sameValues (program (4).values, values));
}

// Opens each kind of question for one program, switches to another and then answers Ok. Neither
// the program asked about nor the one now current may change, in memory or on disk.
TEST_F (ProgramMenu, AProgramChangeWhileADialogIsOpenDropsTheAnswer)
{
    openWithBank();
    processor->setCurrentProgram (4);
    program (4).name = "Bright";
    // The first store only creates the file, so that the next one has something to ask about.
    choose (Item::storeItem);
    const juce::File file = bankFolder().getChildFile ("005.xml");
    const juce::String stored = file.loadFileAsString();

    // Overwrite question open, then the host switches program.
    // A chunk restore may give the program other values meanwhile too.
    choose (Item::storeItem);
    processor->setCurrentProgram (7);
    program (7).name = "Other";
    setParameter ("Cutoff", 3);
    // Makes program 4 differ from its file. Otherwise a late store of program 4 would write the
    // same text again, and the comparison could not tell.
    program (4).values.parameters[tulvo::findParameterIndex ("Cutoff")] = 0.25f;
    editor->answer (true);
    EXPECT_EQ (file.loadFileAsString(), stored);
    EXPECT_FALSE (bankFolder().getChildFile ("008.xml").exists());

    // Name question open for a nameless program, then the program changes.
    processor->setCurrentProgram (1);
    program (1).name = {};
    choose (Item::storeItem);
    processor->setCurrentProgram (2);
    // Index 1 would be stored as 002.xml and index 2 as 003.xml, so the checks cover a late store
    // of either program.
    editor->answer (true, "Late");
    EXPECT_EQ (program (1).name, "");
    EXPECT_EQ (program (2).name, "");
    EXPECT_FALSE (bankFolder().getChildFile ("002.xml").exists());
    EXPECT_FALSE (bankFolder().getChildFile ("003.xml").exists());

    // Rename and Reload answered late change nothing either.
    processor->setCurrentProgram (4);
    const auto values = program (4).values;
    // Two questions are open at once here, and both are answered after the switch.
    choose (Item::renameItem);
    choose (Item::reloadItem);
    processor->setCurrentProgram (5);
    editor->answer (true, "Late");
    editor->answer (true);
    EXPECT_EQ (program (4).name, "Bright");
    EXPECT_EQ (program (5).name, "");
    EXPECT_TRUE (sameValues (program (4).values, values));

    // A program entry chosen after a change is dropped.
    const auto origin = editor->currentOrigin();
    processor->setCurrentProgram (6);
    editor->performProgramMenuItem (Item::cutItem, origin);
    EXPECT_TRUE (editor->clipboard.isEmpty());
}

// A sequencer may change program while the menu is open: the entries that
// act on the program are dropped, the settings and help are not theirs.
TEST_F (ProgramMenu, SettingsChosenAfterAProgramOrSlotChangeStillApply)
{
    open();
    // The second change leaves the program alone and moves only the arpeggio slot. The program
    // entries are dropped then too, so an origin stands for more than the program index.
    const std::function<void()> changes[] = {
        [this] { processor->setCurrentProgram (processor->getCurrentProgram() + 1); },
        [this] { processor->selectArpeggio (processor->currentArpeggio.load() + 1); },
    };

    for (const auto& change : changes)
    {
        // Read anew in each round, because the first round leaves both toggles and the size
        // changed for the second.
        const bool dark = EditorSettings::readDarkTheme (settings());
        const bool tooltips = EditorSettings::readTooltips (settings());
        // Picks a scale the editor does not have yet: after a round that ended at 1.5 the next one
        // takes 0.75. Both are exact in binary, so comparing with == is reliable.
        const float scale = editor->getScale() == 1.5f ? 0.75f : 1.5f;
        const int item = scale == 1.5f ? Item::size150Item : Item::size75Item;

        const auto origin = editor->currentOrigin();
        change();
        setParameter ("Cutoff", 3);  // off its default, so a Cut would show
        editor->performProgramMenuItem (Item::darkThemeItem, origin);
        editor->performProgramMenuItem (Item::tooltipsItem, origin);
        editor->performProgramMenuItem (item, origin);

        EXPECT_EQ (EditorSettings::readDarkTheme (settings()), ! dark);
        EXPECT_EQ (EditorSettings::readTooltips (settings()), ! tooltips);
        EXPECT_EQ (editor->getTooltipWindow() != nullptr, ! tooltips);
        EXPECT_FLOAT_EQ (editor->getScale(), scale);
        EXPECT_EQ (EditorSettings::readSizePercent (settings()), (int) (scale * 100.0f));

        // The program's own entries, chosen for the program that was current.
        const auto values = program (processor->getCurrentProgram()).values;
        // Gives Paste something to work on, so that an empty clipboard cannot be the reason why
        // nothing happens.
        editor->clipboard = "<VarnelProgram/>";
        for (const int programItem : { (int) Item::renameItem, (int) Item::storeItem, (int) Item::reloadItem,
                                       (int) Item::cutItem, (int) Item::pasteItem })
            editor->performProgramMenuItem (programItem, origin);
        // Emptied just before Copy, so text found afterwards could only come from Copy. A Cut that
        // went through would show in the values instead.
        editor->clipboard.clear();
        editor->performProgramMenuItem (Item::copyItem, origin);
        // The picks are dropped before a question is even asked.
        EXPECT_TRUE (editor->open.empty());
        EXPECT_TRUE (editor->clipboard.isEmpty());
        EXPECT_TRUE (sameValues (program (processor->getCurrentProgram()).values, values));
    }
}

// Both banks have a file of the same number, so a store that looked up the current bank only when
// answered would overwrite the other bank's 001.xml.
TEST_F (ProgramMenu, ABankChangeWhileTheOverwriteQuestionIsOpenDropsTheStore)
{
    const juce::File other = home.dataFolder().getChildFile ("Banks").getChildFile ("Other");
    ASSERT_TRUE (other.createDirectory());
    ASSERT_TRUE (other.getChildFile ("001.xml").replaceWithText ("<VarnelProgram Name=\"Theirs\"/>"));
    openWithBank();
    ASSERT_EQ (processor->banks.size(), 2);
    // The test switches banks by index, so the order matters: 0 is Mine and 1 is Other.
    ASSERT_EQ (processor->banks[0], bankFolder());
    program (0).name = "Mine";
    choose (Item::storeItem);
    ASSERT_TRUE (bankFolder().getChildFile ("001.xml").existsAsFile());

    choose (Item::storeItem);
    ASSERT_EQ (editor->open.size(), 1u);
    // Goes to Other, back to Mine and to Other again, so the answer arrives after several loads
    // and with Other current.
    processor->loadBank (1);
    processor->loadBank (0);
    processor->loadBank (1);
    editor->answer (true);
    EXPECT_EQ (other.getChildFile ("001.xml").loadFileAsString(), "<VarnelProgram Name=\"Theirs\"/>");
}

TEST_F (ProgramMenu, AFailedStoreIsReported)
{
    openWithBank();
    processor->setCurrentProgram (4);
    program (4).name = "Bright";
    // A folder where the file belongs cannot be replaced, whoever runs this.
    ASSERT_TRUE (bankFolder().getChildFile ("005.xml").getChildFile ("inside").create());

    choose (Item::storeItem);
    editor->answer (true);
    ASSERT_EQ (editor->told.size(), 1u);
    EXPECT_EQ (editor->told.front().first, "Store Program");
    EXPECT_TRUE (bankFolder().getChildFile ("005.xml").isDirectory());
}

TEST_F (ProgramMenu, CopyThenPasteGivesAnotherProgramTheValuesButKeepsItsName)
{
    open();
    processor->setCurrentProgram (1);
    program (1).name = "Source";
    setParameter ("Cutoff", 77);
    setParameter ("Resonance", 12);
    // An attribute is set beside the parameters, since the clipboard text has to carry both kinds
    // of value.
    processor->setAttribute (tulvo::findAttributeIndex ("Oscillator Drift"), 321);
    choose (Item::copyItem);

    EXPECT_TRUE (editor->clipboard.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The name stays out of the copied text, so a paste has none to give to its target.
    EXPECT_FALSE (editor->clipboard.contains ("Source"));
    EXPECT_GT (juce::StringArray::fromLines (editor->clipboard).size(), 3);

    processor->setCurrentProgram (6);
    program (6).name = "Target";
    choose (Item::pasteItem);
    EXPECT_EQ (program (6).name, "Target");
    EXPECT_EQ (parameter ("Cutoff"), 77);
    EXPECT_EQ (parameter ("Resonance"), 12);
    EXPECT_EQ (processor->getAttribute (tulvo::findAttributeIndex ("Oscillator Drift")), 321);
    EXPECT_EQ (editor->getReferences().program->getText(), "007. Target");
}

TEST_F (ProgramMenu, CutPutsTheValuesOnTheClipboardAndLeavesTheDefaults)
{
    open();
    program (0).name = "Keep";
    setParameter ("Cutoff", 5);
    const auto edited = program (0).values;
    // Asks the processor for its defaults instead of writing a number here, so the test still
    // holds when a default changes.
    VarnelAudioProcessor::ProgramValues defaults {};
    processor->setProgramDefaults (defaults);

    choose (Item::cutItem);
    EXPECT_EQ (program (0).name, "Keep");
    EXPECT_NE (parameter ("Cutoff"), 5);
    EXPECT_EQ (processor->getParameter (tulvo::findParameterIndex ("Cutoff")),
               defaults.parameters[tulvo::findParameterIndex ("Cutoff")].load());

    // The way through clipboard text has to bring back every byte of the edited values, so no
    // digits of a number may be lost.
    choose (Item::pasteItem);
    EXPECT_TRUE (sameValues (program (0).values, edited));
}

TEST_F (ProgramMenu, PastingForeignOrBrokenTextChangesNothing)
{
    open();
    program (0).name = "Mine";
    setParameter ("Cutoff", 33);
    const auto values = program (0).values;

    // In order: nothing, no XML, a foreign root around usable content, a root never closed, a
    // closing tag of another name, a document type declaration, two roots, and bytes that are not
    // valid UTF-8 before the root. Two of them carry a Cutoff of 0.9, which would show if it were
    // taken over.
    const char* const texts[] = {
        "",
        "plain words",
        "<VarnelArpeggio><Parameters><Parameter Name=\"Cutoff\" Value=\"0.9\"/></Parameters></VarnelArpeggio>",
        "<VarnelProgram><Parameters><Parameter Name=\"Cutoff\" Value=\"0.9\"/></Parameters>",
        "<VarnelProgram></VarnelBank>",
        "<!DOCTYPE x [<!ENTITY a \"b\">]><VarnelProgram/>",
        "<?xml version=\"1.0\"?><VarnelProgram/><VarnelProgram/>",
        "\xff\xfe<VarnelProgram/>",
    };
    for (const char* text : texts)
    {
        editor->clipboard = juce::String::fromUTF8 (text);
        choose (Item::pasteItem);
        EXPECT_TRUE (sameValues (program (0).values, values)) << text;
        EXPECT_EQ (program (0).name, "Mine");
    }
}

TEST_F (ProgramMenu, PastedNumbersOutsideTheirRangesArriveClamped)
{
    open();
    const auto* cutoff = tulvo::parameterDescriptors[tulvo::findParameterIndex ("Cutoff")];
    const auto* drift = tulvo::attributeDescriptors[tulvo::findAttributeIndex ("Oscillator Drift")];

    const struct
    {
        const char* parameterValue;
        const char* attributeValue;
        // A negative number switches the exact comparison off and leaves only the range check.
        // That suits "nan" and the 20-digit number, which have no obvious nearest value.
        int cutoff, drift;
    } cases[] = {
        { "nan", "2147483647", -1, drift->maxValue },
        { "inf", "-2147483648", cutoff->maxValue, drift->minValue },
        { "-inf", "99999999999999999999", cutoff->minValue, -1 },
        { "1e30", "-5", cutoff->maxValue, drift->minValue },
        { "-1e30", "100000", cutoff->minValue, drift->maxValue },
        { "3.4e38", "7", cutoff->maxValue, 7 },
    };
    for (const auto& c : cases)
    {
        editor->clipboard = juce::String ("<VarnelProgram Version=\"") + juce::String (ProgramVersion::kCurrent) + "\">"
                          + "<Parameters><Parameter Name=\"Cutoff\" Value=\"" + c.parameterValue + "\"/></Parameters>"
                          + "<Attributes><Attribute Name=\"Oscillator Drift\" Value=\"" + c.attributeValue
                          + "\"/></Attributes></VarnelProgram>";
        choose (Item::pasteItem);

        const int gotCutoff = parameter ("Cutoff");
        const int gotDrift = processor->getAttribute (tulvo::findAttributeIndex ("Oscillator Drift"));
        EXPECT_GE (gotCutoff, cutoff->minValue) << c.parameterValue;
        EXPECT_LE (gotCutoff, cutoff->maxValue) << c.parameterValue;
        EXPECT_GE (gotDrift, drift->minValue) << c.attributeValue;
        EXPECT_LE (gotDrift, drift->maxValue) << c.attributeValue;
        if (c.cutoff >= 0)
            EXPECT_EQ (gotCutoff, c.cutoff) << c.parameterValue;
        if (c.drift >= 0)
            EXPECT_EQ (gotDrift, c.drift) << c.attributeValue;
        // The integer read above could lie in range although the stored float did not, so the
        // float itself is checked for NaN and infinity.
        EXPECT_TRUE (std::isfinite (processor->getParameter (tulvo::findParameterIndex ("Cutoff"))));
    }
}

// Overrides the two methods that show a menu, so a click is counted and no menu opens.
struct MenuCounter : ScriptedEditor
{
    using ScriptedEditor::ScriptedEditor;
    void showProgramMenu() override { ++programMenus; }
    void showArpeggioMenu() override { ++arpeggioMenus; }
    int programMenus = 0, arpeggioMenus = 0;
};

TEST_F (ProgramMenu, TheEditButtonsOpenTheirMenus)
{
    // Used in place of the fixture's editor, which stays null in this test.
    MenuCounter counter (*processor);
    auto* edit = counter.getReferences().edit;
    auto* aEdit = counter.getReferences().aEdit;
    ASSERT_NE (edit, nullptr);
    ASSERT_NE (aEdit, nullptr);

    counter.buttonClicked (edit);
    EXPECT_EQ (counter.programMenus, 1);
    EXPECT_EQ (counter.arpeggioMenus, 0);
    // The first count has to stay at 1, which shows that each button opens its own menu only.
    counter.buttonClicked (aEdit);
    EXPECT_EQ (counter.programMenus, 1);
    EXPECT_EQ (counter.arpeggioMenus, 1);
}

} // namespace
