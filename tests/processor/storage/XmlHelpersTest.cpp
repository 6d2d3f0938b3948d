/*
 * Exercises the Xml helpers from small texts up to whole files: lookups that ignore case, the
 * texts the parser must refuse, the single-line text form, and files on disk. Most inputs go
 * through parse, which hands bytes and length to Xml::parseUtf8; a null tree means the text was
 * refused. Tests assert that a tree exists before they look into it, since the lookups take a
 * reference. The file test works inside a TemporaryHome, which removes its folder at the end.
 */
#include "processor/support/TemporaryHome.h"
#include "storage/XmlHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return Xml::parseUtf8 (text.data(), text.size());
}

// Opens all the elements before closing any, so nested (2) gives "<a><a></a></a>" and the root
// counts as the first level. A depth of 0 gives an empty text.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST (XmlHelpers, NamesAreMatchedIgnoringCase)
{
    // The root's spelling matches none of the names asked for below, and its two element children
    // differ only in case and id, so the lookups can't succeed by an exact match alone.
    const auto root = parse ("<varnelPROGRAM VERSION=\"5\" name=\"x\">text<PARAMETERS/><Parameters id=\"2\"/></varnelPROGRAM>");
    ASSERT_NE (root, nullptr);

    EXPECT_TRUE (Xml::hasTag (*root, "VarnelProgram"));
    // One letter short: names must match over their whole length, not as prefixes.
    EXPECT_FALSE (Xml::hasTag (*root, "VarnelProgra"));
    EXPECT_EQ (Xml::findAttribute (*root, "Version"), juce::String ("5"));
    EXPECT_EQ (Xml::attributeOr (*root, "NAME", "-"), "x");
    EXPECT_EQ (Xml::attributeOr (*root, "Missing", "-"), "-");
    EXPECT_FALSE (Xml::findAttribute (*root, "Versio").has_value());

    // The first child of the name, whatever its case; text is no child element.
    const auto* parameters = Xml::firstChild (*root, "Parameters");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getTagName(), "PARAMETERS");
    EXPECT_EQ (Xml::childElements (*root).size(), 2u);
    EXPECT_EQ (Xml::firstChild (*root, "Attributes"), nullptr);
}

TEST (XmlHelpers, AnEmptyAttributeIsPresent)
{
    const auto root = parse ("<a Name=\"\"/>");
    ASSERT_NE (root, nullptr);
    // The result is an optional, so this tells an empty value from a missing one: an empty
    // optional would not compare equal to an empty string.
    EXPECT_EQ (Xml::findAttribute (*root, "name"), juce::String());
    // The fallback is for absent attributes only; an empty value must not trigger it.
    EXPECT_EQ (Xml::attributeOr (*root, "Name", "-"), "");
}

TEST (XmlHelpers, RefusesWhatCouldHurtTheParser)
{
    // The depth rows pin the limit as inclusive: kMaxNestingDepth levels pass, one more fails. In
    // the UTF-8 rows a literal is split before "e" because a hex escape would otherwise swallow
    // that letter as another digit.
    const struct
    {
        const char* label;
        std::string text;
        // Whether a tree comes back at all; its content is not compared here.
        bool accepted;
    } cases[] = {
        { "plain", "<a b=\"1\"><c/></a>", true },
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", true },
        { "comment and cdata", "<a><!-- <b> <c> --><![CDATA[<d><e>]]></a>", true },
        { "quoted >", "<a b=\"x>y\"><c d='/>'/></a>", true },
        { "utf-8 text", "<a b=\"Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x94\"/>", true },
        { "at the depth limit", nested (Xml::kMaxNestingDepth), true },
        { "beyond the depth limit", nested (Xml::kMaxNestingDepth + 1), false },
        { "very deep", nested (200000), false },
        { "entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"&x;&x;\">]><a>&x;</a>", false },
        { "lower-case doctype", "<!doctype a><a/>", false },
        { "unknown entity kept as text", "<a>&nope;</a>", true },
        { "empty", "", false },
        { "not xml", "hello, world", false },
        { "unclosed", "<a><b></a>", false },
        { "truncated", "<a b=\"1", false },
        { "stops inside a tag", "<a b=\"1\"", false },
        { "stops before the end tag", "<a><b/>", false },
        { "stops inside the end tag", "<a></a", false },
        { "stops inside a comment", "<a/><!-- x", false },
        { "stops inside cdata", "<a><![CDATA[ x", false },
        { "declaration only", "<?xml version=\"1.0\"?>", false },
        { "second root", "<a/><b/>", false },
        { "stray end tag", "</a><a/>", false },
        { "text after the root", "<a/> trailing words", true },
        { "overlong utf-8", "<a b=\"\xc0\xaf\"/>", false },
        { "surrogate", "<a b=\"\xed\xa0\x80\"/>", false },
        { "cut utf-8 sequence", "<a b=\"\xe2\x80", false },
        { "stray continuation", "<a b=\"\x80\"/>", false },
        { "beyond U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>", false },
    };

    for (const auto& row : cases)
        EXPECT_EQ (parse (row.text) != nullptr, row.accepted) << row.label;
}

TEST (XmlHelpers, TextEndsAtItsFirstZeroByte)
{
    // The explicit length of 7 (four bytes, the zero, two more) keeps what follows the zero. Built
    // from the literal alone, the string would end at the zero and the test would prove nothing.
    const std::string text ("<a/>\0<b", 7);
    const auto root = Xml::parseUtf8 (text.data(), text.size());
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (Xml::hasTag (*root, "a"));

    EXPECT_EQ (Xml::parseUtf8 (nullptr, 10), nullptr);
    // With the zero in front nothing is left to read, and an empty text is refused.
    EXPECT_EQ (Xml::parseUtf8 ("\0<a/>", 5), nullptr);
}

TEST (XmlHelpers, SingleLineTextHasNoDeclarationAndNoLineBreak)
{
    juce::XmlElement root ("VarnelBank");
    // The line break has to be written in escaped form; as a raw character it would break the
    // single line.
    root.setAttribute ("Name", "Two\nlines & \"quotes\"");
    root.createNewChildElement ("VarnelProgram")->setAttribute ("Version", 5);

    const juce::String text = Xml::toSingleLineText (root);
    EXPECT_TRUE (text.startsWith ("<VarnelBank Name=")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;

    const auto back = Xml::parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_NE (back, nullptr);
    // The line break returns intact, so it was escaped rather than dropped or turned into a space.
    EXPECT_EQ (Xml::attributeOr (*back, "Name", {}), "Two\nlines & \"quotes\"");
}

TEST (XmlHelpers, FilesWithAndWithoutByteOrderMark)
{
    TemporaryHome home;
    const auto plain = home.path().getChildFile ("plain.xml");
    const auto marked = home.path().getChildFile ("marked.xml");
    const auto binary = home.path().getChildFile ("binary.xml");
    const auto big = home.path().getChildFile ("big.xml");

    juce::XmlElement root ("Root");
    root.setAttribute ("Name", juce::String::fromUTF8 ("\xc3\xbc"));
    ASSERT_TRUE (Xml::writeFile (root, plain));
    EXPECT_TRUE (plain.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const char bom[] = "\xef\xbb\xbf<Root/>";
    // Leaves out the literal's terminating zero, so the file holds the three mark bytes and the
    // seven of "<Root/>".
    marked.replaceWithData (bom, sizeof bom - 1);
    // The byte 0xff can't occur in UTF-8, so the file is refused as text before its markup
    // matters.
    const unsigned char junk[] = { 0xff, 0xfe, 0x00, 0x3c, 0x00, 0x61 };
    binary.replaceWithData (junk, sizeof junk);
    {
        // The inner scope closes the stream, so that everything is on disk before parseFile reads
        // it. The 33 blocks of 1 MiB are blanks inside a well-formed root, which leaves the size
        // as the reason for refusal.
        juce::FileOutputStream out (big);
        out.writeText ("<Root>", false, false, nullptr);
        const std::string filler (1024 * 1024, ' ');
        for (int i = 0; i < 33; ++i)
            out.write (filler.data(), filler.size());
        out.writeText ("</Root>", false, false, nullptr);
    }

    const auto plainBack = Xml::parseFile (plain);
    ASSERT_NE (plainBack, nullptr);
    EXPECT_EQ (Xml::attributeOr (*plainBack, "Name", {}), juce::String::fromUTF8 ("\xc3\xbc"));
    EXPECT_NE (Xml::parseFile (marked), nullptr);
    EXPECT_EQ (Xml::parseFile (binary), nullptr);
    EXPECT_EQ (Xml::parseFile (big), nullptr);
    EXPECT_EQ (Xml::parseFile (home.path().getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (Xml::parseFile (home.path()), nullptr);  // a folder
}
