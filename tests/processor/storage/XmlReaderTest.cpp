/*
 * Pins down which texts Xml::readDocument accepts and the tree it builds from them. Small
 * generators produce texts that are very long or sit exactly on a limit, and describe flattens a
 * tree so that it can be compared with JUCE's own parse of the same text. Further on, documents
 * written by the plug-in's own writers go out as text and come back through Xml::parseUtf8, which
 * ties the limits to what real programs and banks need.
 */
#include "storage/ArpeggioPresets.h"
#include "storage/ChunkBlock.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlHelpers.h"
#include "storage/XmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Calls the reader directly. The difference shows with zero bytes: parseUtf8 ends the text at the
// first one, while readDocument refuses the document.
std::unique_ptr<juce::XmlElement> read (const std::string& text)
{
    return Xml::readDocument (text.data(), text.size());
}

// The count must not be negative, because the cast would turn it into an enormous reservation.
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * static_cast<size_t> (times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// withAttributes (2, true) gives <a n0="1" n1="1"/>; without distinct names both attributes are
// called n.
std::string withAttributes (int count, bool distinctNames)
{
    std::string text = "<a";
    for (int i = 0; i < count; ++i)
        text += " " + (distinctNames ? "n" + std::to_string (i) : std::string ("n")) + "=\"1\"";
    return text + "/>";
}

// The root is the first of the counted names: withDistinctTags (3) gives <t0><t1/><t2/></t0>,
// three names and three nodes.
std::string withDistinctTags (int count)
{
    std::string text = "<t0>";
    for (int i = 1; i < count; ++i)
        text += "<t" + std::to_string (i) + "/>";
    return text + "</t0>";
}

// Everything JUCE's parser put into a tree, as one text to compare.
std::string describe (const juce::XmlElement& element)
{
    // Text nodes get brackets of their own, so two adjacent texts, [x][y], differ from one joined
    // text, [xy].
    if (element.isTextElement())
        return "[" + element.getText().toStdString() + "]";

    // Attributes stay in their stored order, so a changed order counts as a difference. For <a
    // k="1">x<b/></a> the result is <a k=1>[x]<b></></>.
    std::string text = "<" + element.getTagName().toStdString();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        text += " " + element.getAttributeName (i).toStdString() + "=" + element.getAttributeValue (i).toStdString();
    text += ">";
    for (const auto* child : element.getChildIterator())
        text += describe (*child);
    return text + "</>";
}
} // namespace

// The inputs that made JUCE's parser hang, overflow its stack or take
// seconds; each is read or refused at once.
TEST (XmlReader, InputsThatStalledTheOldParser)
{
    const auto instruction = read ("<VarnelProgram><?a?>x</VarnelProgram>");
    ASSERT_NE (instruction, nullptr);
    EXPECT_EQ (instruction->getAllSubText(), "x");

    // Instructions and comments vanish without taking the text around them along, and reading goes
    // on properly after the last one, as the b element shows.
    const auto between = read ("<a>x<?p q?>y<!--c-->z<?p?><b/></a>");
    ASSERT_NE (between, nullptr);
    EXPECT_EQ (between->getAllSubText(), "xyz");
    EXPECT_NE (between->getChildByName ("b"), nullptr);

    // The old depth guard skipped quoted text, and JUCE's parser does not
    // take a quote for the start of a value outside a tag.
    EXPECT_EQ (read ("<a \"" + repeated ("<b>", 50000)), nullptr);
    // Here the quotes are plain text and the tags balance, so only a limit can refuse this, not a
    // syntax error.
    EXPECT_EQ (read ("<a>\"" + repeated ("<b>", 50000) + "\"" + repeated ("</b>", 50000) + "</a>"), nullptr);
    // Each value is a lone double quote inside single quotes. A depth counter that paired double
    // quotes alone would open a quotation in one tag and close it in the next, missing about half
    // the levels.
    EXPECT_EQ (read (repeated ("<b x='\"'>", 50000) + repeated ("</b>", 50000)), nullptr);

    EXPECT_EQ (read (withAttributes (16384, true)), nullptr);

    // The value takes 13108 * 5 = 65540 bytes and the text 16384 * 4 = 65536, yet both must be
    // accepted: long runs of references are legitimate.
    const auto entities = read ("<a v=\"" + repeated ("&amp;", 13108) + "\">" + repeated ("&lt;", 16384) + "</a>");
    ASSERT_NE (entities, nullptr);
    EXPECT_EQ (entities->getStringAttribute ("v"), juce::String::repeatedString ("&", 13108));
    EXPECT_EQ (entities->getAllSubText(), juce::String::repeatedString ("<", 16384));
}

TEST (XmlReader, LimitsHoldWhatTheDocumentsNeedAndNoMore)
{
    // The root counts as a node, hence kMaxNodes - 1 children at the limit. In the last row each
    // pair adds an element and a text: with a limit of 10, five pairs and the root make 11. That
    // needs an even limit; with an odd one the row would land exactly on it and be accepted. The
    // names row also needs kMaxDistinctNames to be no more than kMaxNodes, as each name brings a
    // node.
    const struct
    {
        const char* label;
        std::string text;
        bool accepted;
    } cases[] = {
        { "attributes at the limit", withAttributes (Xml::kMaxAttributesPerElement, true), true },
        { "attributes beyond the limit", withAttributes (Xml::kMaxAttributesPerElement + 1, true), false },
        { "repeated names count too", withAttributes (Xml::kMaxAttributesPerElement + 1, false), false },
        { "names at the limit", withDistinctTags (Xml::kMaxDistinctNames), true },
        { "names beyond the limit", withDistinctTags (Xml::kMaxDistinctNames + 1), false },
        { "nodes at the limit", "<a>" + repeated ("<b/>", Xml::kMaxNodes - 1) + "</a>", true },
        { "nodes beyond the limit", "<a>" + repeated ("<b/>", Xml::kMaxNodes) + "</a>", false },
        { "texts are nodes", "<a>" + repeated ("<b/>x", Xml::kMaxNodes / 2) + "</a>", false },
    };

    for (const auto& row : cases)
        EXPECT_EQ (read (row.text) != nullptr, row.accepted) << row.label;
}

TEST (XmlReader, RefusesWhatIsNoWellFormedDocument)
{
    // References must be complete and name a valid character; the very long number must not wrap
    // round into one. A well-formed reference to an unknown entity is different: it is kept as
    // text. Likewise text before the root is refused here, though words after it are accepted
    // elsewhere.
    const char* const refused[] = {
        "<a></b>",
        "<a><b></a></b>",
        "<a>&</a>",
        "<a>& amp;</a>",
        "<a>&amp</a>",
        "<a v=\"&\"/>",
        "<a>&#0;</a>",
        "<a>&#;</a>",
        "<a>&#x;</a>",
        "<a>&#12a;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#99999999999999999999;</a>",
        "<a><!DOCTYPE a></a>",
        "<a><!ELEMENT a ANY></a>",
        "<a><?p</a>",
        "<a v=1/>",
        "<a v/>",
        "<a v=\"1\"",
        "<a / >",
        "< a/>",
        "text<a/>",
        "<a/><!-- x",
        "<a/></a>",
        "<a>\"<b>\"</b></a",
    };

    for (const char* text : refused)
        EXPECT_EQ (read (text), nullptr) << text;

    // The length of 8 is given so that the zero and the end tag behind it become part of the
    // string.
    const std::string withZero ("<a>\0</a>", 8);
    EXPECT_EQ (read (withZero), nullptr);
    EXPECT_EQ (Xml::readDocument (nullptr, 4), nullptr);
}

// Documents that JUCE's parser read correctly give the very same tree, so no
// file of any version reads differently.
TEST (XmlReader, BuildsTheTreeJuceBuilt)
{
    // No expected trees are written down, since JUCE's result is the reference. The texts gather
    // the places where two parsers easily part: line ends, blanks between tags, texts joined
    // across comments, CDATA, entity names in odd case and content after the root.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\n<VarnelProgram Version=\"5\" Name=\"Lead &amp; Pad\">\n"
        "  <Parameters>\n    <Parameter Name=\"Cutoff\" Value=\"0.50390625\"/>\n  </Parameters>\n  <Attributes/>\n"
        "  <Waves Osc1=\"Strings.mvk/cello.wav\"/>\n</VarnelProgram>\n",
        "<a x='single \"quoted\"' y=\"&lt;&GT;&Quot;&apos;&#65;&#x42;&#X10FFFF;&#233;\">text &amp; more</a>",
        "<bank><p Key=\"Gr\xc3\xb6\xc3\x9f" "e\">\xe2\x80\x94 \xf0\x9f\x8e\xb9</p></bank>",
        "<a>  leading\r\nlines\rand<!-- gone --> joined  <b/>   <c/>\ttail\n</a>",
        "<a><![CDATA[ <not> &amp; markup ]]><![CDATA[]]>  <![CDATA[   ]]></a>",
        "<a v=\"line\r\nbreak\tand\ttabs\"><b></b><c   /></a   >",
        "<root>&#10;&#32;</root>",
        "<root>&unknown;</root>",
        "<a.b-c_d:e f.g-h_i:j=\"1\"/>",
        "<a><b><c><d>deep</d></c></b></a> trailing words <!-- and --> <?pi?>",
    };

    for (const auto& text : documents)
    {
        const auto ours = read (text);
        const auto juces = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        // Without a tree from JUCE there is nothing to compare with, so such a text doesn't belong
        // in this list.
        ASSERT_NE (juces, nullptr) << text;
        ASSERT_NE (ours, nullptr) << text;
        EXPECT_EQ (describe (*ours), describe (*juces)) << text;
    }
}

TEST (XmlReader, ReadsBackEverythingThePluginWrites)
{
    VarnelAudioProcessor::ProgramValues values {};
    // Every parameter gets a different value, so one stored under the wrong name would show.
    for (size_t i = 0; i < std::size (values.parameters); ++i)
        values.parameters[i] = static_cast<float> (i) / 300.0f;
    const auto program = ProgramDocument::write (values, {});
    program->setAttribute ("Name", juce::String::fromUTF8 ("\"Br\xc3\xa4ss\" <&> 'lead'\n"));

    juce::XmlElement bank ("VarnelBank");
    bank.setAttribute ("Name", "My Bank");
    bank.setAttribute ("Program", 3);
    // The bank takes ownership of each child, so it gets copies while program keeps its own
    // element. A bank of 128 programs also checks that the reader's limits leave room for it.
    for (int i = 0; i < 128; ++i)
        bank.addChildElement (new juce::XmlElement (*program));

    const auto arpeggio = ArpeggioPresets::write (values.parameters);

    for (const auto* document : { program.get(), &bank, arpeggio.get() })
    {
        // The second form is indented over several lines. The blanks between its tags must not
        // become text nodes, or the trees would differ.
        for (const auto& text : { Xml::toSingleLineText (*document), document->toString() })
        {
            const auto back = Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
            ASSERT_NE (back, nullptr);
            // The false makes the order of attributes count as well.
            EXPECT_TRUE (back->isEquivalentTo (document, false));
        }
    }
}

TEST (XmlReader, TheFirstOfRepeatedAttributesCounts)
{
    const auto root = read ("<a Name=\"first\" NAME=\"other case\" Name=\"second\"/>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("Name"), "first");
    EXPECT_EQ (Xml::attributeOr (*root, "name", {}), "first");
    // Ignoring case, the first match in document order wins, even though a later attribute is
    // spelled exactly as asked.
    EXPECT_EQ (Xml::attributeOr (*root, "NAME", {}), "first");
    // JUCE's own lookup respects case, which shows that the reader keeps names differing only in
    // case as separate attributes.
    EXPECT_EQ (root->getStringAttribute ("NAME"), "other case");
}
