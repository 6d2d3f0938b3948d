#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The program files of a bank folder: one per program, named by the program's
// 1-based number padded to three digits, "001.xml" to "128.xml".

namespace BankFolder
{
constexpr int kNumPrograms = 128;

// "001.xml" for program index 0.
juce::String programFileName (int program);

// The program index a file name stands for: decimal digits only (leading
// zeros allowed, so "5.xml" is program index 4) and the extension ".xml" in
// any case; -1 for every other name, "000.xml", "129.xml", "1abc.xml",
// "notes.xml" among them.
int programIndexOfFileName (const juce::String& fileName);

// Per program the file a bank load reads, or an empty File. When several names
// stand for one program, the written form ("001.xml") wins, else the name
// first by code point, so the choice never depends on the listing's order.
std::array<juce::File, kNumPrograms> findProgramFiles (const juce::File& folder);
} // namespace BankFolder
