// The program menu: naming, storing, reloading and exchanging the current
// program, and the editor's settings and help.

#include "VarnelAPE.h"

#include "EditorSettings.h"
#include "MenuText.h"
#include "SafeCallback.h"
#include "VarnelAudioProcessor.h"
#include "storage/BankList.h"
#include "storage/XmlHelpers.h"

//==============================================================================
VarnelAPE::MenuOrigin VarnelAPE::currentOrigin() const
{
    // An origin is nothing but three numbers, compared by value later. Switching to another
    // program and back again therefore counts as still current, and so does editing the program in
    // between.
    return { processor.currentProgram.load(), processor.currentBank.load(), processor.currentArpeggio.load() };
}

bool VarnelAPE::isStillCurrent (const MenuOrigin& origin) const
{
    // All three numbers must match: program 5 of bank 0 is not program 5 of bank 1. Each
    // asynchronous answer that changes or stores the program runs this test first, because the
    // program can change while a menu or dialog is open.
    return processor.currentProgram.load() == origin.program && processor.currentBank.load() == origin.bank
        && processor.currentArpeggio.load() == origin.arpeggio;
}

juce::PopupMenu VarnelAPE::buildProgramMenu()
{
    // Without a bank folder there is no file to store into or reload from.
    const bool hasProgramFile = processor.getProgramFile (processor.getCurrentProgram()) != juce::File();
    auto& userSettings = settings();
    const int sizePercent = EditorSettings::readSizePercent (userSettings);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    menu.addSectionHeader ("Program");
    menu.addItem (renameItem, "Rename...");
    // The third argument enables the entry, so without a program file Store and Reload are shown
    // greyed out.
    menu.addItem (storeItem, "Store...", hasProgramFile);
    menu.addItem (reloadItem, "Reload...", hasProgramFile);
    menu.addItem (cutItem, "Cut");
    menu.addItem (copyItem, "Copy");
    menu.addItem (pasteItem, "Paste");

    menu.addSectionHeader ("Settings");
    menu.addItem (darkThemeItem, "Dark Theme", true, EditorSettings::readDarkTheme (userSettings));

    juce::PopupMenu sizes;
    sizes.setLookAndFeel (&popupLookAndFeel);
    const std::pair<int, int> sizeItems[] = { { size75Item, 75 }, { size100Item, 100 },
                                              { size150Item, 150 }, { size200Item, 200 } };
    // A size is ticked only on an exact match, so a stored value of 125 leaves all four entries
    // without a tick.
    for (const auto& [id, percent] : sizeItems)
        sizes.addItem (id, juce::String (percent) + "%", true, sizePercent == percent);
    menu.addSubMenu ("GUI Size", sizes);

    menu.addItem (tooltipsItem, "Tooltips", true, EditorSettings::readTooltips (userSettings));

    menu.addSectionHeader ("Help");
    menu.addItem (manualItem, "Manual");
    menu.addItem (webSiteItem, "Web Site");
    return menu;
}

void VarnelAPE::showProgramMenu()
{
    // Taken before the menu opens and captured by value: showMenuAsync() returns at once, and the
    // choice arrives later, when the program may be a different one.
    const MenuOrigin origin = currentOrigin();
    buildProgramMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                      safeCallback (*this, [origin] (VarnelAPE& editor, int result) {
                                          // JUCE reports 0 when the menu is dismissed without a
                                          // choice.
                                          if (result != 0)
                                              editor.performProgramMenuItem (result, origin);
                                      }));
}

namespace
{
// The entries that act on the program the menu was opened for; the
// settings and help entries do not depend on it.
bool actsOnTheProgram (int itemId) noexcept
{
    switch (itemId)
    {
        case VarnelAPE::renameItem:
        case VarnelAPE::storeItem:
        case VarnelAPE::reloadItem:
        case VarnelAPE::cutItem:
        case VarnelAPE::copyItem:
        case VarnelAPE::pasteItem:
            return true;
        default:
            return false;
    }
}
} // namespace

void VarnelAPE::performProgramMenuItem (int itemId, const MenuOrigin& origin)
{
    // The user chose a program entry while looking at another program: a
    // sequencer may switch while the menu is open. Drop it; a setting
    // still applies.
    if (actsOnTheProgram (itemId) && ! isStillCurrent (origin))
        return;

    switch (itemId)
    {
        case renameItem:
            askForName ("Rename Program", "Enter program name", processor.getCurrentProgramName(),
                        safeCallback (*this, [origin] (VarnelAPE& editor, bool ok, const juce::String& text) {
                            if (ok && editor.isStillCurrent (origin))
                                editor.renameProgram (text);
                        }));
            break;
        case storeItem: storeProgram (origin); break;
        case reloadItem: reloadProgram (origin); break;
        case cutItem: cutProgram(); break;
        case copyItem: copyProgram(); break;
        case pasteItem: pasteProgram(); break;
        case manualItem:
            DataFolder::root().getChildFile ("manual.pdf").startAsProcess();
            break;
        case darkThemeItem:
            settings().setValue (EditorSettings::darkThemeKey, ! EditorSettings::readDarkTheme (settings()));
            applyTheme();
            break;
        case tooltipsItem:
            settings().setValue (EditorSettings::tooltipsKey, ! EditorSettings::readTooltips (settings()));
            applyTooltipSetting();
            break;
        case webSiteItem:
            juce::URL (webSiteAddress).launchInDefaultBrowser();
            break;
        case size75Item: setGUISize (0.75f); break;
        case size100Item: setGUISize (1.0f); break;
        case size150Item: setGUISize (1.5f); break;
        case size200Item: setGUISize (2.0f); break;
        default: break;
    }
}

//==============================================================================
// The entry of the record renamed, which the selector need not have selected:
// the host or a MIDI message may have changed program since it was filled.
void VarnelAPE::showSelectorItem (VarnelSelector* selector, int index, const juce::String& name)
{
    // A missing selector or an index outside the dropdown is skipped silently, so the record
    // itself can be renamed even if no list entry shows it.
    if (selector != nullptr && index >= 0 && index < selector->dropdown.items.size())
        selector->setItemText (index, MenuText::numberedName (index, name));
}

void VarnelAPE::renameProgram (const juce::String& typed)
{
    const juce::String name = typed.substring (0, maxNameLength);
    const int index = processor.getCurrentProgram();
    {
        const juce::ScopedLock programEntry (processor.programLock);
        processor.programs[(size_t) index].name = name;
    }
    showSelectorItem (references.program, index, name);
    // Hosts show the program's name and read it again only when told.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void VarnelAPE::storeProgram (const MenuOrigin& origin)
{
    // A named program goes straight to the overwrite check; only one without a name takes the
    // detour through the name dialog.
    if (processor.getCurrentProgramName().isNotEmpty())
    {
        confirmProgramStore (origin);
        return;
    }

    // Cancel keeps the empty name but still stores.
    askForName ("Name Program", "Enter program name", {},
                safeCallback (*this, [origin] (VarnelAPE& editor, bool ok, const juce::String& text) {
                    // This must come before the renaming, since renameProgram() works on whatever
                    // program is current, not on the one in the origin.
                    if (! editor.isStillCurrent (origin))
                        return;
                    if (ok)
                        editor.renameProgram (text);
                    editor.confirmProgramStore (origin);
                }));
}

void VarnelAPE::confirmProgramStore (const MenuOrigin& origin)
{
    // The path is looked up again, as the menu's enabled state dates from before the dialogs. An
    // empty File means there is nowhere to store, and the request ends here.
    const juce::File file = processor.getProgramFile (origin.program);
    if (file == juce::File())
        return;

    // A file that does not exist yet has nothing to lose, so it is written without a question.
    if (! file.exists())
    {
        writeStoredProgram (origin);
        return;
    }

    askQuestion ("Store Program", "Overwrite program on disk?",
                 safeCallback (*this, [origin] (VarnelAPE& editor, bool ok) {
                     if (ok)
                         editor.writeStoredProgram (origin);
                 }));
}

void VarnelAPE::writeStoredProgram (const MenuOrigin& origin)
{
    // The overwrite question may have stayed open for any length of time, so the origin is checked
    // once more right before writing.
    if (! isStillCurrent (origin))
        return;

    if (! processor.storeProgram (origin.program))
        tellUser ("Store Program", "The program could not be written to "
                                       + processor.getProgramFile (origin.program).getFullPathName() + ".");
}

void VarnelAPE::reloadProgram (const MenuOrigin& origin)
{
    askQuestion ("Reload Program", "Reload program from disk?",
                 safeCallback (*this, [origin] (VarnelAPE& editor, bool ok) {
                     if (ok && editor.isStillCurrent (origin))
                         editor.processor.reloadProgram (origin.program);
                 }));
}

void VarnelAPE::copyProgram()
{
    // If no element is produced, the clipboard keeps its previous content.
    if (const auto element = processor.programToXml (processor.getCurrentProgram()))
        copyTextToClipboard (MenuText::clipboardText (*element));
}

void VarnelAPE::cutProgram()
{
    // The copy has to be taken before the values are reset, or the clipboard would receive the
    // defaults.
    copyProgram();
    {
        const juce::ScopedLock programEntry (processor.programLock);
        // Only the values are reset. The name is a separate member of the record and stays.
        processor.setProgramDefaults (processor.programs[(size_t) processor.getCurrentProgram()].values);
    }
    refresh();
}

std::unique_ptr<juce::XmlElement> VarnelAPE::clipboardElement (const char* tag)
{
    // Our own reader, never JUCE's parser: the clipboard may hold anything.
    const juce::String text = getTextFromClipboard();
    // The raw pointer refers to the storage of the local string, which therefore has to live until
    // parsing is done.
    auto element = Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Nothing parsed must not read as "no document", which means defaults,
    // and a foreign root changes nothing either.
    if (element == nullptr || ! Xml::hasTag (*element, tag))
        return {};
    return element;
}

void VarnelAPE::pasteProgram()
{
    // Reading and parsing the clipboard happen before the lock is taken, so it is held only while
    // the values are filled in.
    if (const auto element = clipboardElement ("VarnelProgram"))
    {
        const juce::ScopedLock programEntry (processor.programLock);
        processor.programFromXml (processor.programs[(size_t) processor.getCurrentProgram()].values, element.get());
    }
    refresh();
}

//==============================================================================
namespace
{
// The name dialog, whose field takes the keyboard. JUCE gives a window's
// focus to its first component in focus order, and the buttons come first:
// what the user typed went to the "Ok" button until a click into the field.
// A window manager may also map the window, and give it the focus, only after
// the modal state began, or never; the window comes to the front once mapped,
// and again whenever a click into the editor brings it back.
class NameDialog : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    void broughtToFront() override
    {
        juce::AlertWindow::broughtToFront();
        if (auto* field = getTextEditor ("name"); field != nullptr && field->isShowing())
            field->grabKeyboardFocus();
    }
};
} // namespace

void VarnelAPE::askForName (const juce::String& title, const juce::String& message,
                            const juce::String& initialName, NameAnswer answer)
{
    auto* window = new NameDialog (title, message, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", initialName, "Maximum 31 characters");
    window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 2, juce::KeyPress (juce::KeyPress::escapeKey));
    window->setAlwaysOnTop (true);
    // Tied with the buttons in focus order, the field wins by lying above.
    if (auto* field = window->getTextEditor ("name"))
        field->setExplicitFocusOrder (1);

    // The window outlives its callback: it is deleted only after it ran.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, answer] (int result) {
                                 const juce::String text = safeWindow != nullptr
                                                               ? safeWindow->getTextEditorContents ("name")
                                                               : juce::String();
                                 answer (result == 1, text);
                             }),
                             true);
}

void VarnelAPE::askQuestion (const juce::String& title, const juce::String& message, QuestionAnswer answer)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, this);
    window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 2, juce::KeyPress (juce::KeyPress::escapeKey));
    window->setAlwaysOnTop (true);
    // The answer is captured by value because this method returns long before the user presses a
    // button.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }),
                             true);
}

void VarnelAPE::tellUser (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "Ok", this);
}

void VarnelAPE::copyTextToClipboard (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); }

juce::String VarnelAPE::getTextFromClipboard() { return juce::SystemClipboard::getTextFromClipboard(); }
