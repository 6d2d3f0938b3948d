#include "processor/support/AwkwardFloats.h"
#include "storage/ChunkBlock.h"
#include "storage/ProgramDocument.h"
#include "storage/XmlNames.h"
#include "storage/XmlTextSink.h"
#include "storage/XmlTreeSink.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using Values = VarnelAudioProcessor::ProgramValues;

namespace
{
juce::String utf8 (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}

// Texts a program name, a bank name or a wave path may hold.
std::vector<std::pair<std::string, juce::String>> awkwardTexts()
{
    std::vector<std::pair<std::string, juce::String>> texts {
        { "empty", {} },
        { "quotes", "\"double\" 'single' \"\"" },
        { "ampersands and brackets", "&amp; & && <a> </> <!-- -->" },
        { "non-ASCII", utf8 ("Zo\xc3\xab \xc3\x9f\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xef\xbf\xbd \xef\xbf\xbf") },
        { "emoji", utf8 ("\xf0\x9f\x98\x80 \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb \xf4\x8f\xbf\xbf") },
        { "a path", "Strings.mvk/Cello (Legato) #2.wav" },
        { "a Windows path", "C:\\Waves\\Strings.mvk\\cello.wav" },
        { "blanks", "  leading, trailing  \t" },
        { "malformed UTF-8", utf8 ("a\xc3 b\xe2\x98 c\xf0\x9f\x98 d\xff\xfe e") },
        { "a stray continuation byte", utf8 ("before\x80" "after") },
        { "very long", juce::String::repeatedString (utf8 ("Ab&<\xc3\xbc\xf0\x9f\x98\x80 \"x\"\n"), 20000) },
    };

    juce::String everyControl, everyPrintable;
    for (char c = 1; c < 32; ++c)
    {
        const char one[] = { 'x', c, 'y', 0 };
        texts.emplace_back ("control " + std::to_string ((int) c), juce::String (one));
        everyControl += juce::String::charToString ((juce::juce_wchar) c);
    }
    texts.emplace_back ("control 127", juce::String ("x\x7fy"));
    for (char c = 32; c < 127; ++c)
        everyPrintable += juce::String::charToString ((juce::juce_wchar) c);
    texts.emplace_back ("every control character", everyControl);
    texts.emplace_back ("every printable character", everyPrintable);
    return texts;
}

Values awkwardValues()
{
    Values values {};
    const auto floats = awkwardFloats (tulvo::kNumParameters);
    for (int i = 0; i < tulvo::kNumParameters; ++i)
        values.parameters[i] = floats[(size_t) i];
    const int ints[] = { 0, -1, 1, -500, INT_MIN, INT_MAX, 42, 1000000 };
    for (int j = 0; j < tulvo::kNumAttributes; ++j)
        values.attributes[j] = ints[(size_t) j % std::size (ints)];
    return values;
}

// A bank-like document with the text in every place a text goes: the root's
// name, a program's name and wave paths, beside a program with none, an
// element with a child but no attributes and empty ones.
template <typename Sink>
void describeWith (Sink& sink, const juce::String& text)
{
    const Xml::Names& names = Xml::names();
    const Values values = awkwardValues();

    sink.open (names.varnelBank);
    sink.attribute (names.name, text);
    sink.attribute (names.program, INT_MIN);

    ProgramDocument::describe (sink, values, { text, {}, text + "/" + text }, &text);
    ProgramDocument::describe (sink, values, {});

    sink.open (names.carriedArpeggio);
    sink.open (names.parameters);
    ProgramDocument::describeParameter (sink, 0, -0.0f);
    sink.close();
    sink.open (names.waves);
    sink.close();
    sink.close();

    sink.close();
}

std::string firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto* x = static_cast<const char*> (a.getData());
    const auto* y = static_cast<const char*> (b.getData());
    const size_t common = std::min (a.getSize(), b.getSize());
    // Past the header, whose length differs with any difference.
    size_t at = std::min (ChunkBlock::kHeaderBytes, common);
    while (at < common && x[at] == y[at])
        ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    return "sizes " + std::to_string (a.getSize()) + " and " + std::to_string (b.getSize()) + ", text first differs at "
           + std::to_string (at) + ":\n  tree: " + std::string (x + from, std::min (a.getSize(), at + 40) - from)
           + "\n  text: " + std::string (y + from, std::min (b.getSize(), at + 40) - from);
}
} // namespace

// Chunks have their text written without the tree that program files and the
// clipboard are built from; a host compares chunks byte for byte, so the text
// must be exactly what JUCE writes for that tree, whatever the names hold.
TEST (XmlTextSink, WritesTheBytesJuceWritesForTheTree)
{
    for (const auto& [label, text] : awkwardTexts())
    {
        Xml::TreeSink tree;
        describeWith (tree, text);
        juce::MemoryBlock fromTree;
        ChunkBlock::write (*tree.takeDocument(), fromTree);

        juce::MemoryBlock direct;
        ChunkBlock::write ([&text = text] (Xml::TextSink& sink) { describeWith (sink, text); }, direct);

        EXPECT_TRUE (fromTree == direct) << label << ": " << firstDifference (fromTree, direct);
    }
}

// Text written straight into a block that held a longer chunk before leaves
// nothing of it behind.
TEST (XmlTextSink, ABlockHoldsOnlyTheNewChunk)
{
    juce::MemoryBlock block;
    ChunkBlock::write ([] (Xml::TextSink& sink) { describeWith (sink, "a long name"); }, block);

    Xml::TreeSink tree;
    tree.open (Xml::names().waves);
    tree.close();
    juce::MemoryBlock expected;
    ChunkBlock::write (*tree.takeDocument(), expected);

    ChunkBlock::write (
        [] (Xml::TextSink& sink) {
            sink.open (Xml::names().waves);
            sink.close();
        },
        block);
    EXPECT_TRUE (block == expected) << firstDifference (expected, block);
}
