#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one reader of every XML document the plug-in is handed: program files,
// bank folders, legacy banks, arpeggio presets and state chunks. JUCE's own
// parser can loop for ever on a processing instruction followed by text,
// recurses once per nesting level, and grows some texts one piece at a time;
// a host's chunk or a stray file must never stall or crash the host, so this
// reader walks the text once, front to back, without recursion, and builds
// the same tree JUCE built for every document it read correctly.
//
// Every limit lies far above what the plug-in's own documents need (a bank
// chunk, the largest, holds about 42,000 elements and 83,000 attributes and
// uses 14 names), so no document that ever read correctly is refused.

namespace Xml
{
// Elements inside each other, the root counted as 1.
constexpr int kMaxNestingDepth = 64;
// Attributes of one element; ours carry at most three.
constexpr int kMaxAttributesPerElement = 64;
// Elements, attributes and texts of one document together: bounds the memory
// a tree takes, whatever the text's size.
constexpr int kMaxNodes = 1 << 19;
// Different tag and attribute names in one document. JUCE keeps every name
// in one process-wide pool that grows by insertion, so unbounded new names
// would cost time and memory quadratic in their number.
constexpr int kMaxDistinctNames = 256;

// Reads UTF-8 text of exactly size bytes into its root element. Null for
// anything that is not a plain, complete, well-formed document within the
// limits above: invalid UTF-8 or a zero byte, a document type declaration
// (its entities could expand without bound), a tag that is not closed or
// closed by another name, text before the root or a second root, a
// character reference to no character, a bare "&".
//
// What the tree holds, as JUCE's parser gave it: tag and attribute names as
// written; entities decoded (the five named ones in any case, numeric ones,
// and an unknown name kept as its own text); text runs that hold more than
// white space as text elements, line ends "\r\n" and "\r" turned into "\n",
// comments inside a run left out of it; every CDATA section as a text
// element; of attributes with the same name the first. Processing
// instructions are skipped wherever they stand.
std::unique_ptr<juce::XmlElement> readDocument (const char* text, size_t size);
} // namespace Xml
