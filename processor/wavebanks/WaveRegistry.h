#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The wave banks of the "Waves" folder and the numbering of their members.
// Ids are handed out once per instance, so they mean something only within
// one run; files store the member paths instead.
namespace WaveRegistry
{
// 0..5 are the built-in waveforms and 6 the editor's file-less "<wave>"
// entry, so registry members follow them in the editor's waveform lists.
constexpr int kFirstWaveId = 7;

// Orders member paths byte by byte, with only A..Z folded to a..z, so the
// order does not depend on the locale or on Unicode case tables.
int compareMemberPaths (const juce::String& a, const juce::String& b) noexcept;

// Whether a member name (a file name or an archive's stored name) is one the
// wave loader can read: ".wav" or ".sf2" in any case.
bool isWaveMemberName (const juce::String& name);

// The member paths of one bank, "Bank.mvk/member", in the bank's own order
// (not yet sorted): the files directly inside a folder, or the entries of a
// ZIP archive in archive order. Anything unreadable gives no entries.
juce::StringArray listMembers (const juce::File& bank);

// Lists every "*.mvk" entry of the folder, sorted by file name, and numbers
// their sorted members from kFirstWaveId on.
void build (const juce::File& wavesFolder,
            juce::Array<juce::File>& waveBanks,
            juce::OwnedArray<juce::StringArray>& waveNames,
            std::map<int, juce::String>& waveIdToPath,
            std::map<juce::String, int>& wavePathToId);

// The first bank whose file name is exactly the given one, or an empty File.
juce::File findBank (const juce::Array<juce::File>& waveBanks, const juce::String& bankName);
} // namespace WaveRegistry
