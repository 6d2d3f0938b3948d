/*
 * Checks how arpeggio patterns move between XML files, the processor's 128 slots and its programs.
 * Tests that read from disk write their files into a temporary home first and make the processor
 * afterwards, because the slots are filled at construction. One group follows a preset from file
 * to slot, from slot to program and from program back to XML. The other switches arpLock on,
 * changes program or bank, and reads savedArpValues to see which pattern is being kept for its
 * owner. Values are held normalised, so the helpers convert to and from plain integers.
 */
#include "ParameterNormalisation.h"
#include "processor/support/ParameterByName.h"
#include "processor/support/TemporaryHome.h"
#include "storage/ArpeggioPresets.h"
#include "storage/NumberText.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

using tulvo::findParameterIndex;
using tulvo::parameterDescriptors;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

using parametertest::indexOf;
using parametertest::normalised;

// Takes a bare parameter array, so programs and arpeggio slots are read the same way. The stored
// value is normalised, and the descriptor at the same index turns it back into an integer.
int integerOf (const RelaxedAtomic<float>* parameters, const char* name)
{
    const int index = indexOf (name);
    return denormalizeParameter (parameters[index], *parameterDescriptors[index]);
}

int programInt (const VarnelAudioProcessor& processor, int program, const char* name)
{
    return integerOf (processor.programs[(size_t) program].values.parameters, name);
}

void setProgramInt (VarnelAudioProcessor& processor, int program, const char* name, int value)
{
    processor.programs[(size_t) program].values.parameters[indexOf (name)] = normalised (name, value);
}

// A preset file holding A Steps and, optionally, a name attribute.
juce::String arpeggioText (int steps, const char* name = nullptr)
{
    const juce::String nameAttribute = name != nullptr ? " Name=\"" + juce::String (name) + "\"" : "";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelArpeggio Version=\"2\"" + nameAttribute
         + ">\n  <Parameters>\n    <Parameter Name=\"A Steps\" Value=\"" + NumberText::formatFloat (normalised ("A Steps", steps))
         + "\"/>\n  </Parameters>\n</VarnelArpeggio>\n";
}

juce::File arpeggiosFolder (const TemporaryHome& home)
{
    const auto folder = home.dataFolder().getChildFile ("Arpeggios");
    folder.createDirectory();
    return folder;
}

} // namespace

TEST (ArpeggioPresets, ThePresetSetIsTheArpParametersButEnabledPlusTheGlideFlags)
{
    const auto& indices = ArpeggioPresets::presetIndices();
    // From 65 to 245 there are 181 indices but the set holds 136, so a loop from the first to the
    // last would take in parameters that are no part of a preset.
    ASSERT_EQ (indices.size(), 136u);
    EXPECT_EQ (indices.front(), 65);
    EXPECT_EQ (indices.back(), 245);
    for (const int i : indices)
        EXPECT_NE (i, 64);
}

// Numbers in file names count from one and slots from zero, so "a5" and "a005" both give slot 4.
// Leading zeros do not matter on reading; on writing the number is padded to three digits.
TEST (ArpeggioPresets, FileNamesSelectSlots)
{
    EXPECT_EQ (ArpeggioPresets::slotForFileName ("a1"), 0);
    EXPECT_EQ (ArpeggioPresets::slotForFileName ("a001"), 0);
    EXPECT_EQ (ArpeggioPresets::slotForFileName ("a5"), 4);
    EXPECT_EQ (ArpeggioPresets::slotForFileName ("a005"), 4);
    EXPECT_EQ (ArpeggioPresets::slotForFileName ("a128"), 127);
    // Each of these must give -1 and not some nearby slot. 4294967297 is 2^32 + 1 and would wrap
    // to 1, thus slot 0, in 32 bits; the last number does not fit in 64 bits either. "A5" shows
    // that the letter's case counts.
    for (const char* name : { "a0", "a129", "b5", "A5", "arp", "a", "a-5", "a4294967297", "a99999999999999999999" })
        EXPECT_EQ (ArpeggioPresets::slotForFileName (name), -1) << name;
    EXPECT_EQ (ArpeggioPresets::fileNameForSlot (0), "a001.xml");
    EXPECT_EQ (ArpeggioPresets::fileNameForSlot (127), "a128.xml");
}

TEST (ArpeggioPresets, ToXmlWritesTheWholePresetSetAndNoName)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const auto xml = processor.arpeggioToXml (0);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VarnelArpeggio"));
    EXPECT_EQ (xml->getIntAttribute ("Version"), 2);
    EXPECT_FALSE (xml->hasAttribute ("Name"));
    const auto* list = xml->getChildByName ("Parameters");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 136);
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("Name"), "A Steps");
    EXPECT_EQ (list->getChildElement (135)->getStringAttribute ("Name"), "A Glide 31");
    for (const auto* entry : list->getChildIterator())
        EXPECT_NE (entry->getStringAttribute ("Name"), "A Enabled");
    EXPECT_EQ (processor.arpeggioToXml (-1), nullptr);
    EXPECT_EQ (processor.arpeggioToXml (128), nullptr);
}

TEST (ArpeggioPresets, ASlotSurvivesTheRoundTripThroughText)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    auto& source = processor.programs[3].values.parameters;
    // Every index in the set gets its own value, 65 for example about 0.07735, so one that lands
    // in the wrong place is noticed. These are no round decimals, so the exact comparison at the
    // end also shows that the number text loses nothing.
    for (const int i : ArpeggioPresets::presetIndices())
        source[i] = 0.001f * (float) i + 0.0123456789f;

    const juce::String text = Xml::toSingleLineText (*processor.arpeggioToXml (3));
    const auto parsed = Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_NE (parsed, nullptr);

    VarnelAudioProcessor::ArpeggioSlot slot;
    const auto before = processor.programs[0].values;
    // Either target may be null. With only a slot given, program 0 must come out byte for byte as
    // it went in, which the copy taken before shows.
    processor.arpeggioFromXml (nullptr, &slot, parsed.get());
    EXPECT_EQ (std::memcmp (&before, &processor.programs[0].values, sizeof before), 0);
    for (const int i : ArpeggioPresets::presetIndices())
        EXPECT_EQ (slot.parameters[i], source[i]) << i;
}

TEST (ArpeggioPresets, DefaultsTouchOnlyThePresetSet)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    auto values = processor.programs[0].values;
    // 0.75 marks all parameters, so one outside the set that is given its default by mistake shows
    // up in the loop below.
    for (auto& v : values.parameters)
        v = 0.75f;
    VarnelAudioProcessor::ArpeggioSlot slot;
    processor.setArpeggioDefaults (&values, &slot);
    for (int i = 0; i < tulvo::kNumParameters; ++i)
    {
        const bool inSet = std::find (ArpeggioPresets::presetIndices().begin(), ArpeggioPresets::presetIndices().end(), i)
                        != ArpeggioPresets::presetIndices().end();
        const float expected = normalizeParameter (parameterDescriptors[i]->defaultValue, *parameterDescriptors[i]);
        EXPECT_EQ (values.parameters[i], inSet ? expected : 0.75f) << i;
        if (inSet)
            EXPECT_EQ (slot.parameters[i], expected) << i;
    }
    EXPECT_EQ (integerOf (values.parameters, "A Steps"), 16);

    processor.setArpeggioDefaults (nullptr, nullptr);  // harmless

    // A null element means the defaults too.
    for (auto& v : values.parameters)
        v = 0.75f;
    processor.arpeggioFromXml (&values, nullptr, nullptr);
    EXPECT_EQ (integerOf (values.parameters, "A Steps"), 16);
}

TEST (ArpeggioPresets, ForeignOrIncompleteElementsChangeNothing)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const auto before = processor.programs[0].values;
    // Three ways to hold nothing usable: another root, no Parameters element, and entries with a
    // junk number or a name no parameter has. "a steps" counts as unknown because parameter names
    // are matched by case.
    for (const char* text : { "<VarnelProgram><Parameters><Parameter Name=\"A Steps\" Value=\"0.9\"/></Parameters></VarnelProgram>",
                              "<VarnelArpeggio Version=\"2\"/>",
                              "<VarnelArpeggio Version=\"junk\"><Parameters><Parameter Name=\"A Steps\" Value=\"junk\"/>"
                              "<Parameter Name=\"Nope\" Value=\"0.5\"/><Parameter Name=\"a steps\" Value=\"0.5\"/></Parameters></VarnelArpeggio>" })
    {
        const auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr);
        processor.arpeggioFromXml (&processor.programs[0].values, nullptr, xml.get());
        EXPECT_EQ (std::memcmp (&before, &processor.programs[0].values, sizeof before), 0) << text;
    }
}

TEST (ArpeggioPresets, AnyNamedParameterIsTakenAndBadNumbersAreLimitedOrPassedOver)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    // Element names are accepted in lower case here, unlike parameter names. Cutoff is no part of
    // the preset set, and yet a file that names it sets it.
    const auto xml = juce::parseXML (juce::String (
        "<varnelarpeggio><parameters><Parameter Name=\"Cutoff\" Value=\"" + NumberText::formatFloat (normalised ("Cutoff", 33))
        + "\"/><Parameter Name=\"A Steps\" Value=\"nan\"/><Parameter Name=\"A V00\" Value=\"1e300\"/><Parameter Name=\"A V01\"/></parameters></varnelarpeggio>"));
    // 7 differs from the default of 16, so the check can tell a value left alone from one that was
    // reset.
    processor.programs[0].values.parameters[indexOf ("A Steps")] = normalised ("A Steps", 7);
    processor.arpeggioFromXml (&processor.programs[0].values, nullptr, xml.get());
    EXPECT_EQ (programInt (processor, 0, "Cutoff"), 33);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 7);  // a NaN is no value: the old one stays
    // 1e300 is beyond a float's range and ends at the upper limit 1; an entry without a Value
    // attribute counts as 0 and not as absent.
    EXPECT_EQ (processor.programs[0].values.parameters[indexOf ("A V00")], 1.0f);
    EXPECT_EQ (processor.programs[0].values.parameters[indexOf ("A V01")], 0.0f);
}

TEST (ArpeggioPresets, FilesAreReadIntoTheirSlotsAtConstruction)
{
    TemporaryHome home;
    const auto folder = arpeggiosFolder (home);
    folder.getChildFile ("a1.xml").replaceWithText (arpeggioText (3, "One"));
    folder.getChildFile ("a005.xml").replaceWithText (arpeggioText (5));
    folder.getChildFile ("a128.xml").replaceWithText (arpeggioText (28, "Last"));
    // Each of these holds a readable preset, so the name alone keeps it out: a number out of
    // range, a wrong letter, a capital A, no number, or another extension.
    for (const char* name : { "a0.xml", "a129.xml", "b6.xml", "A7.xml", "arp.xml", "a8.txt" })
        folder.getChildFile (name).replaceWithText (arpeggioText (9, "Ignored"));
    folder.getChildFile ("a10.xml").replaceWithText ("<VarnelArpeggio><Parameters><Parameter Name=\"A Steps\"");  // cut short
    folder.getChildFile ("a11.xml").replaceWithText ("<VarnelProgram Name=\"P\"><Parameters/></VarnelProgram>");
    // Root and name are in order here; the document type declaration is what gets the file
    // refused, and slot 11 keeps its empty name.
    folder.getChildFile ("a12.xml").replaceWithText ("<!DOCTYPE x [<!ENTITY e \"e\">]><VarnelArpeggio Name=\"D\"><Parameters/></VarnelArpeggio>");
    {
        // Beyond the reader's size limit: refused without being parsed.
        juce::FileOutputStream out (folder.getChildFile ("a13.xml"));
        out.writeText ("<VarnelArpeggio Name=\"Huge\"><Parameters>", false, false, nullptr);
        // Each write adds 15 times 4096, or 61440 bytes, of comments, so the loop ends soon after
        // the limit is passed. The document is closed properly, which leaves its size as the only
        // reason to refuse it.
        const juce::String filler = juce::String::repeatedString ("<!-- filler -->", 4096);
        while (out.getPosition() <= Xml::kMaxFileBytes)
            out.writeText (filler, false, false, nullptr);
        out.writeText ("</Parameters></VarnelArpeggio>", false, false, nullptr);
    }

    VarnelAudioProcessor processor;
    EXPECT_EQ (processor.arpeggios[0].name, "One");
    EXPECT_EQ (integerOf (processor.arpeggios[0].parameters, "A Steps"), 3);
    EXPECT_EQ (processor.arpeggios[4].name, "-");
    EXPECT_EQ (integerOf (processor.arpeggios[4].parameters, "A Steps"), 5);
    EXPECT_EQ (processor.arpeggios[127].name, "Last");
    EXPECT_EQ (integerOf (processor.arpeggios[127].parameters, "A Steps"), 28);

    // A slot whose file was refused must look like one that never had a file: an empty name and
    // the default pattern of 16 steps.
    for (int slot = 0; slot < VarnelAudioProcessor::kNumArpeggios; ++slot)
    {
        if (slot == 0 || slot == 4 || slot == 127)
            continue;
        EXPECT_EQ (processor.arpeggios[(size_t) slot].name, "") << slot;
        EXPECT_EQ (integerOf (processor.arpeggios[(size_t) slot].parameters, "A Steps"), 16) << slot;
    }
    EXPECT_EQ (processor.getCurrentArpeggioName(), "One");
}

TEST (ArpeggioPresets, TheArpeggiosFolderIsCreated)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    EXPECT_TRUE (home.dataFolder().getChildFile ("Arpeggios").isDirectory());
}

// A slot's array has places outside the preset set too, but selecting copies the set alone.
// Enabled and Cutoff are planted in the slot to show that they stay behind.
TEST (ArpeggioPresets, SelectingASlotCopiesThePatternButNotEnabled)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    auto& slot = processor.arpeggios[6];
    slot.parameters[indexOf ("A Glide 05")] = 1.0f;
    slot.parameters[indexOf ("A Steps")] = normalised ("A Steps", 7);
    slot.parameters[indexOf ("A Enabled")] = normalised ("A Enabled", 1);
    slot.parameters[indexOf ("Cutoff")] = normalised ("Cutoff", 1);
    const int cutoff = programInt (processor, 0, "Cutoff");

    processor.selectArpeggio (6);
    EXPECT_EQ (processor.currentArpeggio, 6);
    EXPECT_EQ (processor.programs[0].values.parameters[indexOf ("A Glide 05")], 1.0f);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 7);
    EXPECT_EQ (programInt (processor, 0, "A Enabled"), 0);
    EXPECT_EQ (programInt (processor, 0, "Cutoff"), cutoff);

    processor.selectArpeggio (128);
    processor.selectArpeggio (-1);
    EXPECT_EQ (processor.currentArpeggio, 6);
}

// With the lock on, a program change lends the playing pattern to the program that is entered and
// keeps that program's own values in savedArpValues, keyed by parameter index. Leaving gives them
// back. Here 2 lends 16 steps to 5; then 5 has its 8 back while the 16 go on to 7.
TEST (ArpeggioLock, CarriesThePatternOverAndGivesEachProgramItsOwnBack)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    setProgramInt (processor, 2, "A Steps", 16);
    setProgramInt (processor, 5, "A Steps", 8);
    setProgramInt (processor, 7, "A Steps", 4);
    setProgramInt (processor, 2, "A Enabled", 1);
    setProgramInt (processor, 2, "A Glide 00", 1);
    setProgramInt (processor, 5, "A Glide 00", 0);
    processor.setCurrentProgram (2);
    processor.arpLock = true;

    processor.setCurrentProgram (5);
    EXPECT_EQ (programInt (processor, 5, "A Steps"), 16);
    EXPECT_EQ (programInt (processor, 5, "A Enabled"), 1);
    EXPECT_EQ (programInt (processor, 5, "A Glide 00"), 0);  // the glide flags stay with the program
    EXPECT_EQ (integerOf (processor.programs[2].values.parameters, "A Steps"), 16);
    ASSERT_EQ (processor.savedArpValues.size(), tulvo::getArpParameterIndices().size());
    EXPECT_EQ (denormalizeParameter (processor.savedArpValues.at (indexOf ("A Steps")), *parameterDescriptors[indexOf ("A Steps")]), 8);

    // A change made while program 5 plays travels on.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor.setParameter (indexOf ("A V03"), normalised ("A V03", 99));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    processor.setCurrentProgram (7);
    // The playing pattern has to be picked up before program 5 gets its own back; in the other
    // order program 7 would receive 8 steps and not 16.
    EXPECT_EQ (programInt (processor, 5, "A Steps"), 8);
    EXPECT_EQ (programInt (processor, 5, "A Enabled"), 0);
    EXPECT_NE (programInt (processor, 5, "A V03"), 99);
    EXPECT_EQ (programInt (processor, 7, "A Steps"), 16);
    EXPECT_EQ (programInt (processor, 7, "A V03"), 99);

    processor.setCurrentProgram (2);
    EXPECT_EQ (programInt (processor, 7, "A Steps"), 4);
    EXPECT_EQ (programInt (processor, 2, "A Steps"), 16);
    EXPECT_EQ (programInt (processor, 2, "A V03"), 99);

    // Off: nothing is restored until the program is left, then it is.
    processor.arpLock = false;
    setProgramInt (processor, 2, "A Steps", 12);
    processor.setCurrentProgram (5);
    // With the lock off nothing is lent to program 5, so no saved values remain once program 2 has
    // its own back.
    EXPECT_TRUE (processor.savedArpValues.empty());
    EXPECT_EQ (programInt (processor, 5, "A Steps"), 8);
    EXPECT_NE (programInt (processor, 2, "A V03"), 99);
}

TEST (ArpeggioLock, WithoutTheLockProgramsKeepTheirOwnPattern)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    setProgramInt (processor, 0, "A Steps", 3);
    setProgramInt (processor, 1, "A Steps", 9);
    processor.setCurrentProgram (1);
    EXPECT_EQ (programInt (processor, 1, "A Steps"), 9);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 3);
    EXPECT_TRUE (processor.savedArpValues.empty());
}

TEST (ArpeggioLock, ABankChangeCarriesThePatternIntoProgramZero)
{
    TemporaryHome home;
    const auto banks = home.dataFolder().getChildFile ("Banks");
    for (const char* name : { "Alpha", "Beta" })
        banks.getChildFile (name).createDirectory();
    // Alpha comes first in the list and is loaded at construction, so bank 1 is Beta. Its program
    // 0 has 5 steps of its own.
    banks.getChildFile ("Beta").getChildFile ("001.xml").replaceWithText (
        "<VarnelProgram Version=\"5\" Name=\"B1\"><Parameters><Parameter Name=\"A Steps\" Value=\""
        + NumberText::formatFloat (normalised ("A Steps", 5)) + "\"/></Parameters><Attributes/></VarnelProgram>");

    VarnelAudioProcessor processor;
    ASSERT_EQ (processor.banks.size(), 2);
    setProgramInt (processor, 3, "A Steps", 21);
    processor.setCurrentProgram (3);
    processor.arpLock = true;

    processor.loadBank (1);
    EXPECT_EQ (processor.currentProgram, 0);
    // The name is from Beta's file while the steps are the 21 carried over; the file's 5 waits in
    // savedArpValues until program 0 is left.
    EXPECT_EQ (processor.programs[0].name, "B1");
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 21);
    EXPECT_EQ (denormalizeParameter (processor.savedArpValues.at (indexOf ("A Steps")), *parameterDescriptors[indexOf ("A Steps")]), 5);

    processor.setCurrentProgram (1);
    EXPECT_EQ (programInt (processor, 0, "A Steps"), 5);
    EXPECT_EQ (programInt (processor, 1, "A Steps"), 21);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
