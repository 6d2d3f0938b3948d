/*
 * Checks how a program's values are turned into XML and read back: tag and entry order, exact
 * number texts, conversion of older versions, tolerance of faulty documents and the lookup of
 * waves by path. Each test gets its own processor from the fixture, fills a program slot or a
 * Values object, and drives programToXml and programFromXml directly. Tests that involve waves
 * must call fillWaveRegistry first, because wave ids are written and found through the processor's
 * two registry maps. Outcomes are judged by comparing whole Values objects as raw bytes, by the
 * XML text itself, or by statusMessage, which programFromXml clears or fills when it accepts a
 * document and leaves alone when it refuses one.
 */
#include "ParameterNormalisation.h"
#include "processor/support/AwkwardFloats.h"
#include "processor/support/Fingerprint.h"
#include "processor/support/ScopedCommaLocale.h"
#include "processor/support/TemporaryHome.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using tulvo::attributeDescriptors;
using tulvo::findAttributeIndex;
using tulvo::findParameterIndex;
using tulvo::kNumAttributes;
using tulvo::kNumParameters;
using tulvo::parameterDescriptors;
using Values = VarnelAudioProcessor::ProgramValues;

namespace
{

// The length is passed in UTF-8 bytes, not characters, so a text with non-ASCII characters would
// still be handed over whole.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Compares bytes, not numbers: 0.0f and -0.0f count as different, and a NaN equals an identical
// NaN. This makes the round trip checks bit-exact, and a field added to Values is covered without
// a change here. It holds as long as Values contains plain data and no pointers.
bool sameValues (const Values& a, const Values& b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// A wave registry of two banks, as the wave loader would build it.
void fillWaveRegistry (VarnelAudioProcessor& processor)
{
    // The path keeps its case here, since this is the text that goes into the document.
    processor.waveIdToPath = { { 7, "Strings.mvk/cello.wav" }, { 8, "New.mvk/piano.wav" }, { 9, "Kit.mvk/Snare.sf2" } };
    processor.wavePathToId.clear();
    // The reverse map is keyed by the path in lower case, which lets a document name a wave in any
    // case. Both maps have to agree, so the second is cleared and rebuilt from the first.
    for (const auto& [id, path] : processor.waveIdToPath)
        processor.wavePathToId[path.toLowerCase()] = id;
}

// Every parameter an awkward float of 0..1, every attribute somewhere in its range
// (the ends included), every oscillator a registry wave.
Values oddValues()
{
    const auto floats = awkwardStorableFloats();
    Values values {};
    // Stepping by 7 spreads the picks over the list and the modulo keeps them inside it: with 50
    // floats, parameter 8 would take entry 56 % 50 = 6.
    for (int i = 0; i < kNumParameters; ++i)
        values.parameters[i] = floats[(size_t) (i * 7) % floats.size()];
    for (int j = 0; j < kNumAttributes; ++j)
    {
        const auto& d = *attributeDescriptors[j];
        // The range includes both ends, hence the + 1. For a range of 1 to 32 the span is 32, and
        // j = 5 gives 1 + 185 % 32 = 26, so the result cannot leave the range. Every third entry
        // takes the minimum and the one after it the maximum.
        const int span = d.maxValue - d.minValue + 1;
        values.attributes[j] = j % 3 == 0 ? d.minValue : j % 3 == 1 ? d.maxValue : d.minValue + (j * 37) % span;
    }
    // These ids exist only after fillWaveRegistry; without it the waves would not be written and a
    // round trip would lose them.
    values.waveIds[0] = 7;
    values.waveIds[1] = 8;
    values.waveIds[2] = 9;
    return values;
}

// Writes the values from slot 3, overwriting what that slot held, and reads the text into a
// separate object, so nothing can match merely because it was never moved. The flag chooses
// between the single-line form and the file form.
Values roundTrip (VarnelAudioProcessor& processor, const Values& values, bool singleLine)
{
    processor.programs[3].values = values;
    const auto document = processor.programToXml (3);
    const juce::String text = singleLine ? Xml::toSingleLineText (*document) : document->toString();
    const auto parsed = parse (text);

    // Starting from defaults means a value that got lost on the way shows up as its default and
    // fails the comparison. If the text did not parse, programFromXml would receive null and leave
    // defaults as well, so that also ends as a mismatch.
    Values back {};
    processor.setProgramDefaults (back);
    processor.programFromXml (back, parsed.get());
    return back;
}

// Members are constructed in the order declared and destroyed in reverse, so home is in place
// before the processor is built and outlasts it. Swapping the two lines would break that.
class ProgramDocumentTest : public testing::Test
{
protected:
    TemporaryHome home;
    VarnelAudioProcessor processor;
};

} // namespace

TEST_F (ProgramDocumentTest, WritesEveryValueInTableOrder)
{
    fillWaveRegistry (processor);
    processor.programs[0].values = oddValues();
    // An id of -1 stands for a wave that failed to load, so a third Waves attribute must not
    // appear below.
    processor.programs[0].values.waveIds[2] = -1;
    processor.programs[0].name = "Not written";

    const auto document = processor.programToXml (0);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VarnelProgram");
    // Attributes are checked by position as well as by name, because the order is part of the
    // written format.
    EXPECT_EQ (document->getAttributeName (0), "Version");
    EXPECT_EQ (document->getAttributeValue (0), "5");
    EXPECT_FALSE (document->hasAttribute ("Name"));

    const auto children = Xml::childElements (*document);
    // An assertion, not an expectation: the lines below index the three children and must not run
    // if one is missing.
    ASSERT_EQ (children.size(), 3u);
    EXPECT_EQ (children[0]->getTagName(), "Parameters");
    EXPECT_EQ (children[1]->getTagName(), "Attributes");
    EXPECT_EQ (children[2]->getTagName(), "Waves");

    ASSERT_EQ (children[0]->getNumChildElements(), kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto* entry = children[0]->getChildElement (i);
        EXPECT_EQ (entry->getTagName(), "Parameter");
        EXPECT_EQ (entry->getAttributeName (0), "Name");
        // Entry i has to carry the name of descriptor i, so reordering the table changes the
        // written documents and nothing is left out or sorted.
        EXPECT_EQ (entry->getAttributeValue (0), parameterDescriptors[i]->name);
        EXPECT_EQ (entry->getAttributeName (1), "Value");
    }
    ASSERT_EQ (children[1]->getNumChildElements(), kNumAttributes);
    for (int j = 0; j < kNumAttributes; ++j)
    {
        const auto* entry = children[1]->getChildElement (j);
        EXPECT_EQ (entry->getAttributeValue (0), attributeDescriptors[j]->name);
        // Attributes are written as plain integers, unlike parameters, which are written as
        // decimal fractions.
        EXPECT_EQ (entry->getAttributeValue (1), juce::String (processor.programs[0].values.attributes[j]));
    }

    // A failed wave has no path.
    EXPECT_EQ (children[2]->getNumAttributes(), 2);
    EXPECT_EQ (children[2]->getStringAttribute ("Osc1"), "Strings.mvk/cello.wav");
    EXPECT_EQ (children[2]->getStringAttribute ("Osc2"), "New.mvk/piano.wav");

    // Indices just outside the bank, below 0 and at 128, give a null document instead of an access
    // beyond the programs.
    EXPECT_EQ (processor.programToXml (-1), nullptr);
    EXPECT_EQ (processor.programToXml (128), nullptr);
}

// The texts a program was written as before, held as their length and
// fingerprint: program files and clipboard texts must come out byte for
// byte as they always did, in the single-line form and in the file form.
TEST_F (ProgramDocumentTest, WrittenTextsAreThoseWrittenBefore)
{
    fillWaveRegistry (processor);
    processor.programs[0].values = oddValues();
    // Leaving out the middle oscillator fixes the text for a gap between Osc1 and Osc3.
    processor.programs[0].values.waveIds[1] = -1;
    const auto document = processor.programToXml (0);
    ASSERT_NE (document, nullptr);

    // The numbers depend on the whole input as well as on the writer: the float list, the
    // descriptor tables, oddValues and the registry paths. A change to any of them alters the size
    // or the hash even if the writing code is untouched.
    const struct
    {
        const char* label;
        juce::String text;
        size_t size;
        std::uint64_t hash;
    } cases[] = {
        { "single line", Xml::toSingleLineText (*document), 16270, 11721704157223163483ull },
        { "file", document->toString(), 18286, 8794241768474282858ull },
    };

    for (const auto& row : cases)
    {
        // Size and hash are checked separately, so a failure shows whether the text changed length
        // or only content.
        const size_t size = row.text.getNumBytesAsUTF8();
        EXPECT_EQ (size, row.size) << row.label;
        EXPECT_EQ (fingerprint (row.text.toRawUTF8(), size), row.hash) << row.label;
    }
}

TEST_F (ProgramDocumentTest, ValueTextsAreNineSignificantDigits)
{
    const int cutoff = findParameterIndex ("Cutoff");
    const int phase = findParameterIndex ("Phase");
    // One third has no exact float; the nearest one prints as 0.333333343 with nine significant
    // digits, which is enough to identify any float again. Fewer digits could read back as a
    // neighbouring value.
    processor.programs[0].values.parameters[phase] = 1.0f / 3.0f;
    // Step 64 normalises to 0.50390625, which is 64.5 / 128. The float holds it exactly, so the
    // text ends there without padding zeros.
    processor.programs[0].values.parameters[cutoff] = normalizeParameter (64, *parameterDescriptors[cutoff]);
    processor.programs[0].values.attributes[findAttributeIndex ("M1 Amount")] = -1000;

    const juce::String text = Xml::toSingleLineText (*processor.programToXml (0));
    EXPECT_TRUE (text.contains ("<Parameter Name=\"Cutoff\" Value=\"0.50390625\"/>")) << text;
    EXPECT_TRUE (text.contains ("<Parameter Name=\"Phase\" Value=\"0.333333343\"/>")) << text;
    EXPECT_TRUE (text.contains ("<Attribute Name=\"M1 Amount\" Value=\"-1000\"/>")) << text;
    // The registry is not filled in this test, so no oscillator has a path and the element is
    // written empty, but it is still written.
    EXPECT_TRUE (text.contains ("<Waves/>")) << text;
}

TEST_F (ProgramDocumentTest, EveryValueComesBackBitForBit)
{
    fillWaveRegistry (processor);
    const Values values = oddValues();

    for (bool singleLine : { false, true })
        EXPECT_TRUE (sameValues (roundTrip (processor, values, singleLine), values)) << singleLine;

    // Every awkward float in every parameter slot at least once.
    const auto floats = awkwardStorableFloats();
    // Each pass puts the next kNumParameters floats into the slots, one per slot, until the list
    // is used up. With 100 parameters and 250 floats the passes start at 0, 100 and 200, and the
    // last one wraps round to fill slots 50 to 99 with floats 0 to 49.
    for (size_t start = 0; start < floats.size(); start += kNumParameters)
    {
        Values many = values;
        for (int i = 0; i < kNumParameters; ++i)
            many.parameters[i] = floats[(start + (size_t) i) % floats.size()];
        // Stops at the first failing pass; the printed start tells which group of floats was in
        // use.
        ASSERT_TRUE (sameValues (roundTrip (processor, many, true), many)) << start;
    }
}

TEST_F (ProgramDocumentTest, CommaLocaleWritesAndReadsTheSameTexts)
{
    fillWaveRegistry (processor);
    const Values values = oddValues();
    processor.programs[3].values = values;
    // This reference text has to be made before the locale changes. A round trip within the comma
    // locale alone could succeed even if both writing and reading used commas.
    const juce::String written = Xml::toSingleLineText (*processor.programToXml (3));

    const ScopedCommaLocale comma;
    // Without such a locale the checks below would prove nothing, so the test is reported as
    // skipped and not as passed.
    if (! comma.isActive())
        GTEST_SKIP() << "no comma locale on this system";

    EXPECT_EQ (Xml::toSingleLineText (*processor.programToXml (3)), written);
    EXPECT_TRUE (sameValues (roundTrip (processor, values, true), values));
    EXPECT_TRUE (sameValues (roundTrip (processor, values, false), values));
}

TEST_F (ProgramDocumentTest, OlderVersionsAreConverted)
{
    // Gives the middle of step c when 0..1 is divided into count equal steps. Step 12 of 29 is
    // 12.5 / 29, about 0.431, which keeps the value well away from the borders to steps 11 and 13.
    const auto fraction = [] (int c, int count) { return (static_cast<float> (c) + 0.5f) / static_cast<float> (count); };
    // Shows up to which version each choice parameter is converted: Combine below 2, Shape below
    // 3, the filter and distortion types below 5. Old Combine values land on steps 0 to 24 of 29,
    // so 0.5 becomes step 12 and both 1 and 7 become step 24. Shape 2 is left as it is where Shape
    // is converted. A missing, zero or negative version counts as old, and version 6 is read like
    // the current one.
    const struct
    {
        const char* version;  // null: no "Version" attribute
        const char* name;
        const char* value;
        float expected;
    } cases[] = {
        { nullptr, "Combine", "0.5", fraction (12, 29) },
        { "1", "Combine 2", "0.5", fraction (12, 29) },
        { "0", "Combine", "1", fraction (24, 29) },
        { "-3", "Combine", "0.5", fraction (12, 29) },
        { "1", "Combine", "-0.3", fraction (0, 29) },
        { "1", "Combine", "nan", normalizeParameter (parameterDescriptors[findParameterIndex ("Combine")]->defaultValue,
                                                     *parameterDescriptors[findParameterIndex ("Combine")]) },
        { "1", "Combine", "7", fraction (24, 29) },
        { "2", "Combine", "0.5", 0.5f },
        { "1", "Shape", "0.5", fraction (3, 10) },
        { "2", "Shape", "0.9", fraction (8, 10) },
        { "3", "Shape", "0.9", 0.9f },
        { "2", "Shape 2", "0.9", 0.9f },
        { "3", "Filter Type", "0.5", fraction (3, 14) },
        { "4", "Filter Type", "1.0", fraction (12, 14) },
        { "4", "Filter Type 2", "0.5", fraction (6, 14) },
        { "5", "Filter Type", "1.0", 1.0f },
        { "4", "Distortion Type", "0.5", fraction (3, 9) },
        { "5", "Distortion Type", "0.5", 0.5f },
        { "6", "Filter Type", "1.0", 1.0f },
        { "1", "Cutoff", "0.25", 0.25f },
    };

    for (const auto& row : cases)
    {
        // A null version leaves the attribute out altogether. That is not the same as an empty
        // one, which makes the document be refused.
        const juce::String version = row.version != nullptr ? " Version=\"" + juce::String (row.version) + "\"" : "";
        const auto document = parse ("<VarnelProgram" + version + "><Parameters><Parameter Name=\"" + row.name
                                     + "\" Value=\"" + row.value + "\"/></Parameters><Attributes/></VarnelProgram>");
        ASSERT_NE (document, nullptr);

        Values values {};
        processor.setProgramDefaults (values);
        processor.programFromXml (values, document.get());
        // Compared exactly, so the conversion must arrive at the very float that fraction
        // computes, not just at one close to it.
        EXPECT_EQ (values.parameters[findParameterIndex (row.name)], row.expected)
            << (row.version != nullptr ? row.version : "none") << " " << row.name << " " << row.value;
    }

    // Pins the helper to a literal number, since most expected values above come from it and an
    // error there would move them all.
    EXPECT_FLOAT_EQ (fraction (12, 29), 0.431034476f);
}

TEST_F (ProgramDocumentTest, MalformedAndPartialDocuments)
{
    const int cutoff = findParameterIndex ("Cutoff");
    const int phase = findParameterIndex ("Phase");
    const int polyphony = findAttributeIndex ("Polyphony");
    const int amount = findAttributeIndex ("M1 Amount");

    // One expected difference from the starting values. An index of -1 means that half is unused,
    // so a Change names either a parameter or an attribute.
    struct Change
    {
        int parameter = -1;
        float value = 0.0f;
        int attribute = -1;
        int integer = 0;
    };
    const auto param = [] (int index, float value) { Change c; c.parameter = index; c.value = value; return c; };
    const auto attr = [] (int index, int value) { Change c; c.attribute = index; c.integer = value; return c; };

    // Complete except for its root element. The wrong-root cases wrap it without a version, which
    // by itself would be accepted, so they are refused for the root's name alone.
    const juce::String good = "<Parameters><Parameter Name=\"Cutoff\" Value=\"0.25\"/></Parameters>"
                              "<Attributes><Attribute Name=\"Polyphony\" Value=\"3\"/></Attributes>";
    const auto program = [] (const juce::String& inner, const juce::String& version = "5") {
        return "<VarnelProgram Version=\"" + version + "\">" + inner + "</VarnelProgram>";
    };
    const auto parameter = [&] (const char* name, const char* value) {
        return program (juce::String ("<Parameters><Parameter Name=\"") + name + "\" Value=\"" + value
                        + "\"/></Parameters><Attributes/>");
    };
    const auto attribute = [&] (const char* name, const char* value) {
        return program (juce::String ("<Parameters/><Attributes><Attribute Name=\"") + name + "\" Value=\"" + value
                        + "\"/></Attributes>");
    };

    // Tag and attribute names match in any case, but the names of parameters and attributes must
    // match exactly. A bad entry is skipped without stopping the others. A Value that is absent
    // reads as 0 and is then limited, giving Polyphony 1, while an empty one is ignored. Numbers
    // out of range are limited: 1e39 is too large for a float and gives 1, and 99999999999 gives
    // 32 rather than wrapping. 1e400, too large even for a double, is ignored.
    const struct
    {
        const char* label;
        juce::String text;
        // Tells whether the document as a whole was accepted. It can be true with no changes at
        // all, when each entry in it was skipped.
        bool applied;
        std::vector<Change> changes;
    } cases[] = {
        { "complete", program (good), true, { param (cutoff, 0.25f), attr (polyphony, 3) } },
        { "names of elements and attributes in any case",
          "<varnelprogram VERSION=\"5\"><PARAMETERS><parameter NAME=\"Cutoff\" value=\"0.25\"/></PARAMETERS>"
          "<attributes><ATTRIBUTE name=\"Polyphony\" VALUE=\"3\"/></attributes></varnelprogram>",
          true, { param (cutoff, 0.25f), attr (polyphony, 3) } },
        { "entries of any tag", program ("<Parameters><P Name=\"Cutoff\" Value=\"0.25\"/></Parameters><Attributes/>"),
          true, { param (cutoff, 0.25f) } },
        { "first Parameters counts",
          program ("<Parameters/><Parameters><Parameter Name=\"Cutoff\" Value=\"0.25\"/></Parameters><Attributes/>"),
          true, {} },
        { "wrong root", "<VarnelBank>" + good + "</VarnelBank>", false, {} },
        { "state root", "<VarnelState>" + good + "</VarnelState>", false, {} },
        { "no Attributes", program ("<Parameters><Parameter Name=\"Cutoff\" Value=\"0.25\"/></Parameters>"), false, {} },
        { "no Parameters", program ("<Attributes><Attribute Name=\"Polyphony\" Value=\"3\"/></Attributes>"), false, {} },
        { "nested one level too deep", program ("<X>" + good + "</X>"), false, {} },
        { "version no number", program (good, "five"), false, {} },
        { "version not an integer", program (good, "5.0"), false, {} },
        { "version empty", program (good, ""), false, {} },
        { "name in another case", parameter ("cutoff", "0.25"), true, {} },
        { "name with a trailing space", parameter ("Cutoff ", "0.25"), true, {} },
        { "Note is no host parameter", parameter ("Note", "0.25"), true, {} },
        { "Velocity is no host parameter", parameter ("Velocity", "0.25"), true, {} },
        { "unknown name", parameter ("Wobble", "0.25"), true, {} },
        { "empty name", parameter ("", "0.25"), true, {} },
        { "no name", program ("<Parameters><Parameter Value=\"0.25\"/></Parameters><Attributes/>"), true, {} },
        { "value with junk", parameter ("Cutoff", "0.25abc"), true, {} },
        { "value with a comma", parameter ("Cutoff", "0,25"), true, {} },
        { "value empty", parameter ("Cutoff", ""), true, {} },
        { "value words", parameter ("Cutoff", "loud"), true, {} },
        { "value hexadecimal", parameter ("Cutoff", "0x1p-2"), true, {} },
        { "value beyond double", parameter ("Cutoff", "1e400"), true, {} },
        { "value absent", program ("<Parameters><Parameter Name=\"Cutoff\"/></Parameters><Attributes/>"), true,
          { param (cutoff, 0.0f) } },
        { "value with blanks", parameter ("Cutoff", " 0.25 "), true, { param (cutoff, 0.25f) } },
        { "value above 1 limited", parameter ("Cutoff", "1.5"), true, { param (cutoff, 1.0f) } },
        { "value below 0 limited", parameter ("Cutoff", "-0.5"), true, { param (cutoff, 0.0f) } },
        { "nan", parameter ("Cutoff", "nan"), true, {} },
        { "inf", parameter ("Cutoff", "inf"), true, { param (cutoff, 1.0f) } },
        { "-inf", parameter ("Cutoff", "-inf"), true, { param (cutoff, 0.0f) } },
        { "beyond float", parameter ("Cutoff", "1e39"), true, { param (cutoff, 1.0f) } },
        { "below float", parameter ("Cutoff", "-1e39"), true, { param (cutoff, 0.0f) } },
        { "negative zero", parameter ("Cutoff", "-0"), true, { param (cutoff, 0.0f) } },
        { "underflow", parameter ("Cutoff", "1e-50"), true, { param (cutoff, 0.0f) } },
        { "one good, one bad",
          program ("<Parameters><Parameter Name=\"Cutoff\" Value=\"x\"/><Parameter Name=\"Phase\" Value=\"0.75\"/>"
                   "</Parameters><Attributes/>"),
          true, { param (phase, 0.75f) } },
        { "later entry wins",
          program ("<Parameters><Parameter Name=\"Cutoff\" Value=\"0.1\"/><Parameter Name=\"Cutoff\" Value=\"0.25\"/>"
                   "</Parameters><Attributes/>"),
          true, { param (cutoff, 0.25f) } },
        { "attribute above range", attribute ("Polyphony", "1000"), true, { attr (polyphony, 32) } },
        { "attribute below range", attribute ("Polyphony", "-5"), true, { attr (polyphony, 1) } },
        { "attribute beyond int", attribute ("Polyphony", "99999999999"), true, { attr (polyphony, 32) } },
        { "attribute below int", attribute ("M1 Amount", "-99999999999"), true, { attr (amount, -1000) } },
        { "attribute negative", attribute ("M1 Amount", "-250"), true, { attr (amount, -250) } },
        { "attribute absent value",
          program ("<Parameters/><Attributes><Attribute Name=\"Polyphony\"/></Attributes>"), true, { attr (polyphony, 1) } },
        { "attribute not an integer", attribute ("Polyphony", "3.0"), true, {} },
        { "attribute words", attribute ("Polyphony", "many"), true, {} },
        { "attribute name in another case", attribute ("polyphony", "3"), true, {} },
    };

    // The starting values differ from those in the documents, so an untouched value can be told
    // from one that was stored. The wave id must survive every case, because none of these
    // documents has a Waves element.
    Values before {};
    processor.setProgramDefaults (before);
    before.parameters[cutoff] = 0.7f;
    before.parameters[phase] = 0.3f;
    before.attributes[polyphony] = 5;
    before.waveIds[1] = 8;

    for (const auto& row : cases)
    {
        const auto document = parse (row.text);
        ASSERT_NE (document, nullptr) << row.label;

        Values values = before;
        // A marker: an accepted document replaces it with an empty message, a refused one leaves
        // it standing.
        processor.statusMessage = "before";
        processor.programFromXml (values, document.get());

        // Expected values are a copy of the start with just the listed changes, so a stray write
        // to any other field fails too. As the comparison is by bytes, the "-0" case also demands
        // that the stored zero is positive.
        Values expected = before;
        for (const auto& change : row.changes)
        {
            if (change.parameter >= 0)
                expected.parameters[change.parameter] = change.value;
            if (change.attribute >= 0)
                expected.attributes[change.attribute] = change.integer;
        }

        EXPECT_TRUE (sameValues (values, expected)) << row.label;
        EXPECT_EQ (processor.statusMessage, row.applied ? "" : "before") << row.label;
    }
}

TEST_F (ProgramDocumentTest, NoDocumentMeansDefaults)
{
    Values values = oddValues();
    // Cleared first so that the check at the end can tell that programFromXml set the flag again.
    for (auto& flag : processor.lastSentParameters.resend)
        flag = false;
    // A null document resets everything, waves included. A document that is present but refused
    // leaves the values as they were.
    processor.programFromXml (values, nullptr);

    Values defaults {};
    processor.setProgramDefaults (defaults);
    EXPECT_TRUE (sameValues (values, defaults));
    EXPECT_TRUE (processor.lastSentParameters.resend[0]);
}

TEST_F (ProgramDocumentTest, WavesAreFoundByPathOrByMemberName)
{
    fillWaveRegistry (processor);
    // A path is matched as a whole, ignoring case, or else by the file name after the bank:
    // Old.mvk/Piano.WAV finds id 8 through piano.wav. Paths that are not found are listed in
    // oscillator order, each named once even if two oscillators ask for it. An oscillator that is
    // absent or has an empty path keeps its id.
    const struct
    {
        const char* label;
        const char* waves;
        int expected[3];
        const char* status;
    } cases[] = {
        { "exact", "Osc1=\"Strings.mvk/cello.wav\" Osc3=\"Kit.mvk/Snare.sf2\"", { 7, 2, 9 }, "" },
        { "any case", "osc2=\"NEW.MVK/PIANO.WAV\"", { 1, 8, 3 }, "" },
        { "renamed bank", "Osc2=\"Old.mvk/Piano.WAV\"", { 1, 8, 3 }, "" },
        { "no bank in the path", "Osc1=\"snare.sf2\"", { 9, 2, 3 }, "" },
        // A missing wave leaves its oscillator without one (-1), not with
        // the wave it had before.
        { "missing", "Osc2=\"Old.mvk/Harp.wav\"", { 1, -1, 3 }, "Wave file not found: Old.mvk/Harp.wav" },
        { "every missing one named",
          "Osc1=\"A.mvk/one.wav\" Osc2=\"New.mvk/piano.wav\" Osc3=\"B.mvk/two.wav\"", { -1, 8, -1 },
          "Wave file not found: A.mvk/one.wav, B.mvk/two.wav" },
        { "one path twice", "Osc1=\"A.mvk/one.wav\" Osc3=\"A.mvk/one.wav\"", { -1, 2, -1 },
          "Wave file not found: A.mvk/one.wav" },
        { "empty path", "Osc1=\"\"", { 1, 2, 3 }, "" },
        { "no waves at all", "", { 1, 2, 3 }, "" },
    };

    for (const auto& row : cases)
    {
        const auto document = parse (juce::String ("<VarnelProgram Version=\"5\"><Parameters/><Attributes/><Waves ")
                                     + row.waves + "/></VarnelProgram>");
        ASSERT_NE (document, nullptr) << row.label;

        // The ids 1, 2 and 3 are not in the registry, so an oscillator that still shows one of
        // them was left alone and not looked up.
        Values values {};
        values.waveIds[0] = 1;
        values.waveIds[1] = 2;
        values.waveIds[2] = 3;
        processor.statusMessage = "before";
        processor.programFromXml (values, document.get());

        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (values.waveIds[k], row.expected[k]) << row.label << " osc " << k + 1;
        EXPECT_EQ (processor.statusMessage, row.status) << row.label;
    }
}

TEST_F (ProgramDocumentTest, OnlyRegistryWavesAreWritten)
{
    fillWaveRegistry (processor);
    // Ids without a registry entry, here 0, -1, 6 and 42, are left out without shifting the rest:
    // { 42, 9, 8 } has no Osc1, and 9 and 8 still appear as Osc2 and Osc3.
    const struct
    {
        int ids[3];
        const char* expected;
    } cases[] = {
        { { 0, 0, 0 }, "<Waves/>" },
        { { 7, -1, 6 }, "<Waves Osc1=\"Strings.mvk/cello.wav\"/>" },
        { { 42, 9, 8 }, "<Waves Osc2=\"Kit.mvk/Snare.sf2\" Osc3=\"New.mvk/piano.wav\"/>" },
    };

    for (const auto& row : cases)
    {
        std::copy (std::begin (row.ids), std::end (row.ids), processor.programs[0].values.waveIds);
        const juce::String text = Xml::toSingleLineText (*processor.programToXml (0));
        // Matching the end of the text works because Waves is the last child of the root. It also
        // shows that no further attribute follows the expected ones. Only the tail is printed on
        // failure, as the full text runs to thousands of characters.
        EXPECT_TRUE (text.endsWith (juce::String (row.expected) + "</VarnelProgram>")) << text.getLastCharacters (120);
    }
}
