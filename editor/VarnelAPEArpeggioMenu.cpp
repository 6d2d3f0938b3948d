// The arpeggio menu: naming, storing, reloading and exchanging the current
// arpeggio preset. The program's arpeggio values and the slot's are two
// copies: Reload, Cut and Paste set both, Store only the slot.

#include "VarnelAPE.h"

#include "MenuText.h"
#include "SafeCallback.h"
#include "VarnelAudioProcessor.h"
#include "storage/ArpeggioPresets.h"
#include "storage/BankList.h"
#include "storage/XmlHelpers.h"

// Maps a slot index to its file in the arpeggio data folder. It needs no editor instance, so the
// reload callback can call it without one. Confirm, write and reload all build their path here, so
// they agree on the file for a slot.
juce::File VarnelAPE::arpeggioFile (int slot)
{
    return DataFolder::arpeggios().getChildFile (ArpeggioPresets::fileNameForSlot (slot));
}

juce::PopupMenu VarnelAPE::buildArpeggioMenu()
{
    // A legacy bank greys out the two disk items; renaming and the clipboard items stay available.
    const bool legacyBank = processor.isCurrentBankLegacyFile();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    menu.addSectionHeader ("Arpeggio");
    menu.addItem (renameItem, "Rename...");
    menu.addItem (storeItem, "Store...", ! legacyBank);
    menu.addItem (reloadItem, "Reload...", ! legacyBank);
    menu.addItem (cutItem, "Cut");
    menu.addItem (copyItem, "Copy");
    menu.addItem (pasteItem, "Paste");
    return menu;
}

void VarnelAPE::showArpeggioMenu()
{
    // The origin records which program and arpeggio were current when the menu opened. The menu
    // returns at once and answers later, and by then the selection may have moved.
    const MenuOrigin origin = currentOrigin();
    buildArpeggioMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                       safeCallback (*this, [origin] (VarnelAPE& editor, int result) {
                                           // JUCE reports 0 when the menu is dismissed without a
                                           // choice, so no item may use 0 as its id.
                                           if (result != 0)
                                               editor.performArpeggioMenuItem (result, origin);
                                       }));
}

void VarnelAPE::performArpeggioMenuItem (int itemId, const MenuOrigin& origin)
{
    // Drops the choice if the current program or arpeggio changed while the menu was open;
    // otherwise the action would hit a preset the user did not open the menu for.
    if (! isStillCurrent (origin))
        return;

    // Cut, Copy and Paste finish at once and work on the current selection. Rename, Store and
    // Reload go through a dialog, so they carry the origin along and check it again when the
    // answer comes.
    switch (itemId)
    {
        case renameItem:
            askForName ("Rename Arpeggio", "Enter arpeggio name", processor.getCurrentArpeggioName(),
                        safeCallback (*this, [origin] (VarnelAPE& editor, bool ok, const juce::String& text) {
                            if (ok && editor.isStillCurrent (origin))
                                editor.renameArpeggio (text);
                        }));
            break;
        case storeItem: storeArpeggio (origin); break;
        case reloadItem: reloadArpeggio (origin); break;
        case cutItem: cutArpeggio(); break;
        case copyItem: copyArpeggio(); break;
        case pasteItem: pasteArpeggio(); break;
        default: break;
    }
}

void VarnelAPE::renameArpeggio (const juce::String& typed)
{
    // Longer input is cut to maxNameLength characters and shorter input passes unchanged. An empty
    // name is accepted, and it makes the next Store ask for one.
    const juce::String name = typed.substring (0, maxNameLength);
    const int index = processor.currentArpeggio.load();
    {
        const juce::ScopedLock programEntry (processor.programLock);
        processor.arpeggios[(size_t) index].name = name;
    }
    // The lock covers just the name change; the selector entry is updated after its release.
    showSelectorItem (references.aPreset, index, name);
}

void VarnelAPE::storeArpeggio (const MenuOrigin& origin)
{
    // A named arpeggio goes straight to the overwrite check; an unnamed one is first offered a
    // name.
    if (processor.getCurrentArpeggioName().isNotEmpty())
    {
        confirmArpeggioStore (origin);
        return;
    }

    // Cancel keeps the empty name but still stores.
    askForName ("Name Arpeggio", "Enter arpeggio name", {},
                safeCallback (*this, [origin] (VarnelAPE& editor, bool ok, const juce::String& text) {
                    if (! editor.isStillCurrent (origin))
                        return;
                    if (ok)
                        editor.renameArpeggio (text);
                    editor.confirmArpeggioStore (origin);
                }));
}

void VarnelAPE::confirmArpeggioStore (const MenuOrigin& origin)
{
    // With no file for this slot there is nothing to overwrite, so the write follows without a
    // question.
    if (! arpeggioFile (origin.arpeggio).exists())
    {
        writeStoredArpeggio (origin);
        return;
    }

    askQuestion ("Store Arpeggio", "Overwrite arpeggio on disk?",
                 safeCallback (*this, [origin] (VarnelAPE& editor, bool ok) {
                     if (ok)
                         editor.writeStoredArpeggio (origin);
                 }));
}

void VarnelAPE::writeStoredArpeggio (const MenuOrigin& origin)
{
    // Checked here as well because the overwrite question may have been open for any length of
    // time.
    if (! isStillCurrent (origin))
        return;

    const juce::File file = arpeggioFile (origin.arpeggio);
    const juce::ScopedLock programEntry (processor.programLock);
    // The pattern comes from the program's values, not from the slot, so edits made since the slot
    // was last loaded are what gets stored.
    auto element = processor.arpeggioToXml (origin.program);
    if (element == nullptr)
        return;

    auto& slot = processor.arpeggios[(size_t) origin.arpeggio];
    // The name lives in the slot, so it is added to the element before writing.
    element->setAttribute ("Name", slot.name);

    // Reading back a file that was not written would give the slot the
    // defaults, or an older file's pattern, while the user believes it stored.
    if (! Xml::writeFile (*element, file))
    {
        tellUser ("Store Arpeggio", "The arpeggio could not be written to " + file.getFullPathName() + ".");
        return;
    }

    // The slot holds what the file holds; its name stays.
    if (const auto written = Xml::parseFile (file))
        processor.arpeggioFromXml (nullptr, &slot, written.get());
}

void VarnelAPE::reloadArpeggio (const MenuOrigin& origin)
{
    askQuestion ("Reload Arpeggio", "Reload arpeggio from disk?",
                 safeCallback (*this, [origin] (VarnelAPE& editor, bool ok) {
                     if (! ok || ! editor.isStillCurrent (origin))
                         return;

                     // The file is parsed before the lock is taken, so programLock is not held
                     // during the disk read. The document must outlive the arpeggioFromXml call,
                     // which gets a raw pointer to it.
                     auto& owner = editor.processor;
                     const auto document = Xml::parseFile (arpeggioFile (origin.arpeggio));
                     const juce::ScopedLock programEntry (owner.programLock);
                     // No file reads as no document: both get the defaults.
                     owner.arpeggioFromXml (&owner.programs[(size_t) origin.program].values,
                                            &owner.arpeggios[(size_t) origin.arpeggio], document.get());
                 }));
}

void VarnelAPE::copyArpeggio()
{
    if (const auto element = processor.arpeggioToXml (processor.getCurrentProgram()))
        copyTextToClipboard (MenuText::clipboardText (*element));
}

void VarnelAPE::cutArpeggio()
{
    // Copying must come first: the defaults set below overwrite the values that go to the
    // clipboard.
    copyArpeggio();
    {
        const juce::ScopedLock programEntry (processor.programLock);
        processor.setArpeggioDefaults (&processor.programs[(size_t) processor.getCurrentProgram()].values,
                                       &processor.arpeggios[(size_t) processor.currentArpeggio.load()]);
    }
    refresh();
}

void VarnelAPE::pasteArpeggio()
{
    // Without a usable element on the clipboard nothing is changed and nothing is refreshed.
    if (const auto element = clipboardElement ("VarnelArpeggio"))
    {
        const juce::ScopedLock programEntry (processor.programLock);
        processor.arpeggioFromXml (&processor.programs[(size_t) processor.getCurrentProgram()].values,
                                   &processor.arpeggios[(size_t) processor.currentArpeggio.load()], element.get());
    }
    refresh();
}
