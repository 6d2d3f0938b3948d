/*
 * Checks the binary chunks in which a VarnelAudioProcessor hands its state to a host: their
 * framing, their exact bytes, what a restore changes and what it leaves alone. Helpers build
 * chunks by hand or ask a processor for them, and the tests feed these back through the bank and
 * the current-program entry points. A TemporaryHome comes before any processor, and makeBanks
 * before the processors that need banks, because a new instance starts with the banks it finds
 * there. Program numbers count from 0 while the bank files count from 1, so program 2 of Alpha is
 * named "Alpha 3".
 */
#include "ParameterNormalisation.h"
#include "processor/support/Fingerprint.h"
#include "processor/support/TemporaryHome.h"
#include "storage/ChunkBlock.h"
#include "storage/NumberText.h"
#include "storage/XmlHelpers.h"
#include "VarnelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using tulvo::findAttributeIndex;
using tulvo::findParameterIndex;
using tulvo::kNumParameters;
using Values = VarnelAudioProcessor::ProgramValues;
using Bytes = std::vector<unsigned char>;

// Stays in force to the matching macro at the end of the file; the two must be kept as a pair.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{

// Compares the raw bytes, which is stricter than comparing floats: a value off in its last bit, or
// 0.0 against -0.0, counts as a difference.
bool sameValues (const Values& a, const Values& b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

Bytes bankChunk (VarnelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return bytesOf (block);
}

Bytes presetChunk (VarnelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getCurrentProgramStateInformation (block);
    return bytesOf (block);
}

// A block around any text, with the length field given or the text's own.
Bytes block (const std::string& text, long long lengthField = -1, juce::uint32 magic = ChunkBlock::kMagic)
{
    // A negative lengthField means the text's true size, so 0 remains usable as a deliberately
    // false length. The parameter is a long long so that it can hold both -1 and 0xffffffff.
    const auto length = static_cast<juce::uint32> (lengthField >= 0 ? lengthField : (long long) text.size());
    Bytes bytes;
    // Shifting puts the low byte first whatever the machine's own byte order: a magic of
    // 0x21324356 comes out as 56 43 32 21, the bytes the layout tests expect.
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<unsigned char> (magic >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<unsigned char> (length >> (8 * i)));
    bytes.insert (bytes.end(), text.begin(), text.end());
    // Two zero bytes close the block and are not counted in the length field, so a block is its
    // text plus 10 bytes.
    bytes.push_back (0);
    bytes.push_back (0);
    return bytes;
}

// A count beyond the end gives the whole block instead of reading past it.
Bytes prefix (const Bytes& bytes, size_t count)
{
    return Bytes (bytes.begin(), bytes.begin() + (std::ptrdiff_t) std::min (count, bytes.size()));
}

// Cuts off the 8 header bytes and the 2 closing zeros without looking at the length field. The
// chunk must hold at least 10 bytes, or the two iterators cross.
std::string textOf (const Bytes& chunk)
{
    return std::string (chunk.begin() + 8, chunk.end() - 2);
}

// The program carries no Name attribute, which the tests on names depend on. It sets one parameter
// and one attribute, and the cutoff is written with NumberText so that tests can compare the float
// read back for equality.
std::string programText (float cutoff, int polyphony)
{
    return "<VarnelProgram Version=\"5\"><Parameters><Parameter Name=\"Cutoff\" Value=\""
         + NumberText::formatFloat (cutoff).toStdString() + "\"/></Parameters><Attributes><Attribute Name=\"Polyphony\" Value=\""
         + std::to_string (polyphony) + "\"/></Attributes></VarnelProgram>";
}

juce::File banksFolder (const TemporaryHome& home)
{
    return home.dataFolder().getChildFile ("Banks");
}

// Two bank folders whose files name some programs.
void makeBanks (const TemporaryHome& home)
{
    // Alpha sorts before Beta, so Alpha is bank 0, the one a new processor starts in, and Beta is
    // bank 1.
    const auto alpha = banksFolder (home).getChildFile ("Alpha");
    const auto beta = banksFolder (home).getChildFile ("Beta");
    alpha.createDirectory();
    beta.createDirectory();
    // Fewer files than the 128 programs on purpose: programs past the last file have no name. The
    // "00" prefix gives three digits only up to 9, so a tenth file would need other padding to
    // keep the names in order.
    for (int i = 1; i <= 3; ++i)
        alpha.getChildFile ("00" + juce::String (i) + ".xml")
            .replaceWithText ("<VarnelProgram Version=\"5\" Name=\"Alpha " + juce::String (i) + "\"><Parameters/><Attributes/></VarnelProgram>");
    for (int i = 1; i <= 9; ++i)
        beta.getChildFile ("00" + juce::String (i) + ".xml")
            .replaceWithText ("<VarnelProgram Version=\"5\" Name=\"Beta " + juce::String (i) + "\"><Parameters/><Attributes/></VarnelProgram>");
}

// Distinct, awkward values in every program.
void scramble (VarnelAudioProcessor& processor)
{
    // Overwrites parameters and two attributes but no names or wave ids. Call it after loadBank,
    // so that the scrambled values are the ones in place when the chunk is written.
    for (int p = 0; p < 128; ++p)
    {
        auto& values = processor.programs[(size_t) p].values;
        // Gives fractions from 0 up to but not including 1 that mostly have no short decimal form:
        // program 1, parameter 0 is 251/997, and program 4 wraps round to 1004 % 997 = 7, so
        // 7/997. As 251 and 997 share no factor, a given parameter differs between any two of the
        // 128 programs, and a program restored into the wrong slot shows up.
        for (int i = 0; i < kNumParameters; ++i)
            values.parameters[i] = static_cast<float> ((p * 251 + i * 13) % 997) / 997.0f + (i == 3 ? 1.0e-30f : 0.0f);
        // Runs from 1 to 32 and then starts again, so program 32 has 1 like program 0.
        values.attributes[findAttributeIndex ("Polyphony")] = 1 + p % 32;
        // Covers both signs, from -500 in program 0 to 389 in program 127. The saved-bytes test
        // looks for that -500 in the text.
        values.attributes[findAttributeIndex ("M2 Amount")] = p * 7 - 500;
    }
}

// Everything a restore may change, to tell whether one changed anything.
struct Snapshot
{
    // Copies everything, so a snapshot keeps its values while the processor goes on changing.
    explicit Snapshot (const VarnelAudioProcessor& p)
        : programs (p.programs), currentProgram (p.currentProgram), currentBank (p.currentBank),
          stateChanged (p.stateChanged.load()), status (p.statusMessage)
    {
    }

    // Values are compared by their bytes and names as strings, program by program, before the
    // selection, the change flag and the status text.
    bool operator== (const Snapshot& other) const
    {
        for (size_t i = 0; i < programs.size(); ++i)
            if (! sameValues (programs[i].values, other.programs[i].values) || programs[i].name != other.programs[i].name)
                return false;
        return currentProgram == other.currentProgram && currentBank == other.currentBank
            && stateChanged == other.stateChanged && status == other.status;
    }

    std::array<VarnelAudioProcessor::ProgramRecord, 128> programs;
    int currentProgram, currentBank, stateChanged;
    juce::String status;
};

} // namespace

TEST (StateChunks, BankChunkByteLayout)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    // Selects a program other than 0, so that the Program attribute checked below can't be right
    // by default.
    processor.setCurrentProgram (5);

    const Bytes chunk = bankChunk (processor);
    ASSERT_GT (chunk.size(), 10u);
    EXPECT_EQ (chunk[0], 0x56);
    EXPECT_EQ (chunk[1], 0x43);
    EXPECT_EQ (chunk[2], 0x32);
    EXPECT_EQ (chunk[3], 0x21);

    // Puts the length together low byte first. The top byte is widened before its shift, because
    // 24 places could push it into the sign bit of an int. A length of 1995467 is stored as CB 72
    // 1E 00: 203 + 114 * 256 + 30 * 65536.
    const size_t length = chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) | ((size_t) chunk[7] << 24);
    EXPECT_EQ (chunk.size(), length + 10);
    EXPECT_EQ (chunk[8 + length], 0);
    EXPECT_EQ (chunk[9 + length], 0);

    const std::string text = textOf (chunk);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. It also shows that no XML declaration precedes the root.
    EXPECT_EQ (text.rfind ("<VarnelBank Name=\"Alpha\" Program=\"5\"><VarnelProgram Version=\"5\" Name=\"Alpha 1\"><Parameters>", 0), 0u)
        << text.substr (0, 120);

    const auto document = Xml::parseUtf8 (text.data(), text.size());
    ASSERT_NE (document, nullptr);
    // Programs without a bank file are written too, so Alpha's three files still give 128
    // children. The check must stop the test on failure, since the loop below uses the child's
    // position as an index into programs.
    ASSERT_EQ (document->getNumChildElements(), 128);
    int program = 0;
    for (const auto* child : Xml::childElements (*document))
    {
        EXPECT_EQ (child->getTagName(), "VarnelProgram");
        // The attribute must be there even when the name is empty: a reader takes a missing name
        // as "keep the bank file's name", but an empty one as the name itself.
        ASSERT_TRUE (child->hasAttribute ("Name")) << program;
        EXPECT_EQ (child->getStringAttribute ("Name"), processor.programs[(size_t) program].name) << program;
        ++program;
    }
}

// The bytes both chunks were written with when a host last saved them, held
// as their length and fingerprint: a host compares chunks byte for byte to
// tell whether a project changed, so a new writer must give the same bytes.
TEST (StateChunks, ChunkBytesAreThoseSavedBefore)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    processor.loadBank (1);  // Beta
    scramble (processor);
    processor.setCurrentProgram (4);
    // Mixes a two-byte and a three-byte UTF-8 character with the characters XML must escape. The
    // text holds them as &#235; and &#9731;, while the apostrophes stay as they are.
    processor.changeProgramName (4, juce::String::fromUTF8 ("Zo\xc3\xab & <\"Friends\"> '\xe2\x98\x83'"));
    // The two maps must mirror each other, and the reverse one is keyed by the path in lower case,
    // hence the loop after this line.
    processor.waveIdToPath = { { 7, "Strings.mvk/cello.wav" }, { 8, "New.mvk/piano.wav" } };
    for (const auto& [id, path] : processor.waveIdToPath)
        processor.wavePathToId[path.toLowerCase()] = id;
    processor.programs[4].values.waveIds[0] = 7;
    processor.programs[4].values.waveIds[2] = 8;
    processor.programs[9].values.waveIds[1] = 8;
    // A wave that can't be found has the id -1 and keeps its path in waveReferences. The writer
    // must still save that path, as the search for "Gone.mvk/Lost One.wav" below confirms.
    processor.programs[9].waveReferences[0] = { "Gone.mvk/Lost One.wav", -1 };
    processor.programs[9].values.waveIds[0] = -1;
    // The pattern the arpeggio lock carries, written after the programs.
    processor.savedArpValues = { { findParameterIndex ("A Steps"), 0.25f } };

    // Size and hash cover the whole block, header and closing zeros included, and depend on each
    // step of the set-up. Changing scramble, makeBanks or a line above changes them even when the
    // writer is untouched.
    const struct
    {
        const char* label;
        Bytes bytes;
        size_t size;
        std::uint64_t hash;
    } cases[] = {
        { "bank", bankChunk (processor), 1995477, 13765076747089577514ull },
        { "preset", presetChunk (processor), 15726, 6721124732920789446ull },
    };

    // The fixture reaches every kind of name and value the writer has.
    const std::string bank = textOf (cases[0].bytes);
    // Guards the fixture itself: without these pieces in the text, the hashes could match while
    // leaving a kind of value untested. Osc1 and Osc3 are waveIds[0] and waveIds[2].
    for (const char* piece : { "<CarriedArpeggio>", "Osc1=\"Gone.mvk/Lost One.wav\"", "Osc3=\"New.mvk/piano.wav\"",
                               "Zo&#235; &amp; &lt;&quot;Friends&quot;&gt; '&#9731;'", "Value=\"-500\"" })
        EXPECT_NE (bank.find (piece), std::string::npos) << piece;

    for (const auto& row : cases)
    {
        EXPECT_EQ (row.bytes.size(), row.size) << row.label;
        EXPECT_EQ (fingerprint (row.bytes.data(), row.bytes.size()), row.hash) << row.label;
    }
}

// Hosts save and open a project with all its instances at once, each on a
// thread of its own: every instance writes and reads the chunks it would
// alone.
TEST (StateChunks, InstancesSaveAndRestoreAtOnce)
{
    TemporaryHome home;
    constexpr size_t kInstances = 4;
    std::vector<std::unique_ptr<VarnelAudioProcessor>> instances;
    std::vector<Bytes> alone;
    for (size_t i = 0; i < kInstances; ++i)
    {
        instances.push_back (std::make_unique<VarnelAudioProcessor>());
        auto& processor = *instances.back();
        scramble (processor);
        // Makes the instances tell apart, since scramble gives each the same values: program i
        // gets 0, 0.125, 0.25 or 0.375, and its own name and selection.
        processor.programs[i].values.parameters[0] = 0.125f * (float) i;
        processor.changeProgramName ((int) i, "Instance " + juce::String (i));
        processor.setCurrentProgram ((int) i);
        // Taken before any thread starts, as the reference for what an instance writes when
        // nothing else runs.
        alone.push_back (bankChunk (processor));
    }

    // Each saves its own chunk, then restores the next one's and saves that.
    std::vector<Bytes> saved (kInstances), resaved (kInstances);
    // The result vectors already have their full size, so each thread writes only its own elements
    // and none of them is moved. The threads share alone as well, but only read it.
    std::vector<std::thread> hosts;
    for (size_t i = 0; i < kInstances; ++i)
        hosts.emplace_back ([&, i] {
            auto& processor = *instances[i];
            saved[i] = bankChunk (processor);
            // Wraps round, so instance 3 restores the chunk of instance 0. Each instance ends up
            // with a state that was not its own.
            const Bytes& next = alone[(i + 1) % kInstances];
            processor.setStateInformation (next.data(), (int) next.size());
            resaved[i] = bankChunk (processor);
        });
    // The results may be read only after every thread has been joined.
    for (auto& host : hosts)
        host.join();

    for (size_t i = 0; i < kInstances; ++i)
    {
        EXPECT_EQ (saved[i], alone[i]) << i;
        EXPECT_EQ (resaved[i], alone[(i + 1) % kInstances]) << i;
    }
}

TEST (StateChunks, PresetChunkByteLayout)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    processor.setCurrentProgram (2);

    const Bytes chunk = presetChunk (processor);
    EXPECT_EQ (std::memcmp (chunk.data(), "\x56\x43\x32\x21", 4), 0);
    const std::string text = textOf (chunk);
    // Program 2 is the third file, so its name is "Alpha 3".
    EXPECT_EQ (text.rfind ("<VarnelState BankName=\"Alpha\" Program=\"2\"><VarnelProgram Version=\"5\" Name=\"Alpha 3\">", 0), 0u)
        << text.substr (0, 120);
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);

    const auto document = Xml::parseUtf8 (text.data(), text.size());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getNumChildElements(), 1);
}

TEST (StateChunks, WithoutABankTheNameIsEmpty)
{
    // No banks are made here, so the processor starts with none and the attribute must be written
    // empty, not left out.
    TemporaryHome home;
    VarnelAudioProcessor processor;
    EXPECT_EQ (textOf (bankChunk (processor)).rfind ("<VarnelBank Name=\"\" Program=\"0\">", 0), 0u);
    EXPECT_EQ (textOf (presetChunk (processor)).rfind ("<VarnelState BankName=\"\" Program=\"0\">", 0), 0u);
}

TEST (StateChunks, BankChunkRestoresIntoAFreshInstance)
{
    TemporaryHome home;
    makeBanks (home);

    Bytes chunk;
    // Declared outside the inner scope, because the processor that wrote the chunk is gone before
    // the fresh one is made. Nothing can reach the new instance except through the bytes.
    std::array<VarnelAudioProcessor::ProgramRecord, 128> saved;
    {
        VarnelAudioProcessor processor;
        processor.loadBank (1);  // Beta
        scramble (processor);
        processor.setCurrentProgram (7);
        processor.changeProgramName (7, "Renamed in the host");
        chunk = bankChunk (processor);
        saved = processor.programs;
    }

    VarnelAudioProcessor fresh;
    ASSERT_EQ (fresh.currentBank, 0);  // Alpha
    // Cleared first, so that the 1 seen afterwards can only come from the restore.
    fresh.pendingAllSoundOff = 0;
    fresh.setStateInformation (chunk.data(), (int) chunk.size());

    EXPECT_EQ (fresh.currentBank, 1);
    EXPECT_EQ (fresh.getCurrentProgram(), 7);
    EXPECT_EQ (fresh.stateChanged.load(), 1);
    EXPECT_EQ (fresh.pendingAllSoundOff.load(), 1);
    for (int p = 0; p < 128; ++p)
        EXPECT_TRUE (sameValues (fresh.programs[(size_t) p].values, saved[(size_t) p].values)) << p;

    // Names travel with the chunk, a name given through the host too.
    EXPECT_EQ (fresh.getProgramName (7), "Renamed in the host");
    // Program 8 still has a file, 009.xml. Program 9 is the first without one, so its name was
    // saved empty and must come back empty.
    EXPECT_EQ (fresh.getProgramName (8), "Beta 9");
    EXPECT_EQ (fresh.programs[9].name, "");

    // Saving again gives the same bytes.
    EXPECT_EQ (bankChunk (fresh), chunk);
}

TEST (StateChunks, PresetChunkRestoresIntoTheCurrentProgram)
{
    TemporaryHome home;
    makeBanks (home);

    Bytes chunk;
    Values saved {};
    {
        VarnelAudioProcessor processor;
        processor.loadBank (1);
        scramble (processor);
        processor.setCurrentProgram (6);
        chunk = presetChunk (processor);
        saved = processor.programs[6].values;
    }

    VarnelAudioProcessor fresh;
    fresh.setCurrentProgram (2);
    // The chunk names program 6 as its own, so this copy shows that the number is ignored and only
    // the current program 2 is written.
    const Values untouched = fresh.programs[6].values;
    fresh.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());

    // Neither the bank nor the program selection is taken from the chunk.
    EXPECT_EQ (fresh.currentBank, 0);
    EXPECT_EQ (fresh.getCurrentProgram(), 2);
    EXPECT_TRUE (sameValues (fresh.programs[2].values, saved));
    EXPECT_TRUE (sameValues (fresh.programs[6].values, untouched));
    EXPECT_EQ (fresh.getProgramName (2), "Beta 7");  // the preset's own name
    EXPECT_EQ (fresh.stateChanged.load(), 1);
    // The outer elements differ by design, Beta and 6 against Alpha and 2, so the comparison
    // starts at the program element.
    const auto programPart = [] (const Bytes& bytes) { const auto text = textOf (bytes); return text.substr (text.find ("<VarnelProgram")); };
    EXPECT_EQ (programPart (presetChunk (fresh)), programPart (chunk));
}

TEST (StateChunks, AProgramDocumentAloneIsReadIntoTheCurrentProgram)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    processor.setCurrentProgram (4);
    const Bytes chunk = block (programText (0.25f, 3));

    // Both entry points must accept a bare program element as the root.
    for (const bool bank : { true, false })
    {
        // Put back before each pass, so that the second can't succeed on the cutoff and flag the
        // first one left behind.
        processor.programs[4].values.parameters[findParameterIndex ("Cutoff")] = 0.9f;
        processor.stateChanged = 0;
        if (bank)
            processor.setStateInformation (chunk.data(), (int) chunk.size());
        else
            processor.setCurrentProgramStateInformation (chunk.data(), (int) chunk.size());

        EXPECT_EQ (processor.programs[4].values.parameters[findParameterIndex ("Cutoff")], 0.25f) << bank;
        EXPECT_EQ (processor.programs[4].values.attributes[findAttributeIndex ("Polyphony")], 3) << bank;
        EXPECT_EQ (processor.getCurrentProgram(), 4);
        EXPECT_EQ (processor.stateChanged.load(), 1);
    }
}

TEST (StateChunks, BankChunkChildrenFillProgramsInOrder)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    const int cutoff = findParameterIndex ("Cutoff");
    const Snapshot before (processor);

    // Another tag uses up its index; text between children does not; after
    // the 128th nothing counts.
    std::string text = "<VarnelBank Name=\"Nowhere\" Program=\"1\">" + programText (0.1f, 2) + " text <Other/>"
                     + programText (0.3f, 4);
    // Programs 0 and 2 and the other tag take the first three places, and this adds 127 more,
    // making 130 elements. Indexes 128 and 129 have no program to go to and must be dropped.
    for (int i = 3; i < 130; ++i)
        text += programText (0.5f, 6);
    text += "</VarnelBank>";
    const Bytes chunk = block (text);

    processor.setStateInformation (chunk.data(), (int) chunk.size());
    EXPECT_EQ (processor.currentBank, 0);  // an unknown name keeps the current bank
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.programs[0].values.parameters[cutoff], 0.1f);
    // Index 1 belongs to the foreign tag, so that program keeps the values it had.
    EXPECT_TRUE (sameValues (processor.programs[1].values, before.programs[1].values));
    EXPECT_EQ (processor.programs[2].values.parameters[cutoff], 0.3f);
    EXPECT_EQ (processor.programs[127].values.parameters[cutoff], 0.5f);
    EXPECT_EQ (processor.getProgramName (0), "Alpha 1");  // names kept
    EXPECT_EQ (processor.getProgramName (2), "Alpha 3");
}

// Chunks written before names travelled carry none: those programs keep the
// names of the bank's files; a name the chunk carries wins, an empty one too.
TEST (StateChunks, NamesComeFromTheChunkWhereItCarriesThem)
{
    TemporaryHome home;
    makeBanks (home);
    // Puts a Name into the opening tag by replacing it as text, so the tag here must match the one
    // programText writes, character for character.
    const auto named = [] (const char* name) {
        return juce::String (programText (0.5f, 2)).replace ("<VarnelProgram Version=\"5\">",
                                                            "<VarnelProgram Version=\"5\" Name=\"" + juce::String (name) + "\">")
            .toStdString();
    };
    const Bytes chunk = block ("<VarnelBank Name=\"Beta\" Program=\"1\">" + named ("From the host") + programText (0.5f, 2)
                               + named ("") + "</VarnelBank>");

    VarnelAudioProcessor fresh;
    fresh.setStateInformation (chunk.data(), (int) chunk.size());
    ASSERT_EQ (fresh.currentBank, 1);
    EXPECT_EQ (fresh.getProgramName (0), "From the host");
    EXPECT_EQ (fresh.getProgramName (1), "Beta 2");
    EXPECT_EQ (fresh.programs[2].name, "");
    // The chunk has only three children, so program 3 takes its name from the file 004.xml of the
    // newly selected bank.
    EXPECT_EQ (fresh.getProgramName (3), "Beta 4");

    // A preset chunk without a name leaves the current program's name.
    const Bytes preset = block ("<VarnelState BankName=\"Beta\" Program=\"3\">" + programText (0.5f, 2) + "</VarnelState>");
    fresh.setCurrentProgramStateInformation (preset.data(), (int) preset.size());
    // The bank chunk selected program 1. The Program="3" of the preset chunk doesn't change that,
    // and a program without a name leaves the old one standing.
    EXPECT_EQ (fresh.getProgramName (1), "Beta 2");
}

TEST (StateChunks, AnUnknownBankNameChangesTheCurrentBanksValuesOnly)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    processor.setCurrentProgram (9);
    const Snapshot before (processor);
    const int cutoff = findParameterIndex ("Cutoff");

    // The name differs from the folder Alpha only in its case and is meant to count as unknown.
    // Three children fill programs 0 to 2, and the rest must stay byte for byte the same.
    const Bytes chunk = block ("<VarnelBank Name=\"alpha\">" + programText (0.1f, 2) + programText (0.2f, 3)
                               + programText (0.3f, 4) + "</VarnelBank>");
    processor.setStateInformation (chunk.data(), (int) chunk.size());

    EXPECT_EQ (processor.currentBank, 0);
    EXPECT_EQ (processor.getCurrentProgram(), 9);  // no "Program": the current one stays
    EXPECT_EQ (processor.programs[0].values.parameters[cutoff], 0.1f);
    EXPECT_EQ (processor.programs[1].values.parameters[cutoff], 0.2f);
    EXPECT_EQ (processor.programs[2].values.parameters[cutoff], 0.3f);
    for (int p = 3; p < 128; ++p)
        EXPECT_TRUE (sameValues (processor.programs[(size_t) p].values, before.programs[(size_t) p].values)) << p;
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (processor.programs[(size_t) p].name, before.programs[(size_t) p].name) << p;
    EXPECT_EQ (processor.stateChanged.load(), 1);
}

TEST (StateChunks, ProgramOutsideTheRangeKeepsTheCurrentProgram)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    processor.setCurrentProgram (3);

    // Covers a number below the range, the first one above it, one too large for 32 bits, a
    // fraction, a word and an empty string. A lenient parser would turn "2.0" into 2 or "two" into
    // 0 and move the selection away from 3.
    for (const char* program : { "-1", "128", "99999999999", "2.0", "two", "" })
    {
        const Bytes chunk = block ("<VarnelBank Name=\"\" Program=\"" + std::string (program) + "\"/>");
        processor.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (processor.getCurrentProgram(), 3) << program;
    }
}

TEST (StateChunks, ALegacyBankNameFindsItsConvertedFolder)
{
    TemporaryHome home;
    const auto banks = banksFolder (home);
    banks.createDirectory();
    banks.getChildFile ("Strings.prs.xml")
        .replaceWithText ("<Bank><P Key=\"Violin\"><Preset><Parameters/></Preset></P><P Key=\"Viola\"><Preset><Parameters/></Preset></P></Bank>");
    // It pushes the legacy bank to index 1. A new processor starts at bank 0, so reaching bank 1
    // later proves that the name was looked up.
    banks.getChildFile ("Aardvark").createDirectory();  // listed before the legacy bank

    // Saved while the legacy file was the current bank.
    Bytes chunk;
    {
        VarnelAudioProcessor processor;
        processor.loadBank (1);
        ASSERT_TRUE (processor.isCurrentBankLegacyFile());
        // Set after loading the bank, to a value the file doesn't hold, so that finding it again
        // proves it came from the chunk.
        processor.programs[1].values.parameters[findParameterIndex ("Cutoff")] = 0.125f;
        processor.setCurrentProgram (1);
        chunk = bankChunk (processor);
        EXPECT_EQ (textOf (chunk).rfind ("<VarnelBank Name=\"Strings.prs.xml\"", 0), 0u);
    }

    // At the next start the folder has taken the file's place.
    VarnelAudioProcessor next;
    // If the folder had not replaced the file, or both were listed, the index checks further down
    // would mean nothing, so the test stops here.
    ASSERT_EQ (next.banks.size(), 2);
    ASSERT_EQ (next.banks[1].getFileName(), "Strings");
    ASSERT_EQ (next.currentBank, 0);

    next.setStateInformation (chunk.data(), (int) chunk.size());
    // The chunk says "Strings.prs.xml" but the folder is called "Strings": the lookup has to match
    // the old file name to the converted folder.
    EXPECT_EQ (next.currentBank, 1);
    EXPECT_EQ (next.getCurrentProgram(), 1);
    EXPECT_EQ (next.getProgramName (1), "Viola");
    EXPECT_EQ (next.programs[1].values.parameters[findParameterIndex ("Cutoff")], 0.125f);
}

TEST (StateChunks, AStateDocumentGivenAsABankGoesIntoTheProgramItNames)
{
    TemporaryHome home;
    makeBanks (home);

    Bytes chunk;
    Values saved {};
    {
        VarnelAudioProcessor processor;
        scramble (processor);
        processor.setCurrentProgram (5);
        chunk = presetChunk (processor);
        saved = processor.programs[5].values;
    }

    VarnelAudioProcessor fresh;
    // A fresh instance has program 0 selected, so this copy would reveal a restore that wrote to
    // the current program instead of the one named in the chunk.
    const Values programZero = fresh.programs[0].values;
    fresh.setStateInformation (chunk.data(), (int) chunk.size());

    EXPECT_EQ (fresh.getCurrentProgram(), 5);
    EXPECT_TRUE (sameValues (fresh.programs[5].values, saved));
    EXPECT_TRUE (sameValues (fresh.programs[0].values, programZero));
    EXPECT_EQ (fresh.stateChanged.load(), 1);

    // Without a usable "Program", into the current program.
    fresh.setCurrentProgram (2);
    const Bytes unnamed = block ("<VarnelState BankName=\"Alpha\">" + programText (0.75f, 9) + "</VarnelState>");
    fresh.setStateInformation (unnamed.data(), (int) unnamed.size());
    EXPECT_EQ (fresh.getCurrentProgram(), 2);
    EXPECT_EQ (fresh.programs[2].values.parameters[findParameterIndex ("Cutoff")], 0.75f);
}

TEST (StateChunks, MalformedBlocksChangeNothing)
{
    TemporaryHome home;
    makeBanks (home);
    VarnelAudioProcessor processor;
    scramble (processor);
    processor.setCurrentProgram (3);
    // The flag and the status text get known values, so that a refused block that still raises the
    // flag or reports a message is caught too.
    processor.stateChanged = 0;
    processor.statusMessage = "before";

    // Accepting this text would switch to Beta, select program 1 and alter program 0. Any damaged
    // variant that slips through therefore shows in the snapshot.
    const std::string valid = "<VarnelBank Name=\"Beta\" Program=\"1\">" + programText (0.1f, 2) + "</VarnelBank>";
    std::string deep;
    // 100000 open tags and no closing one, 1.2 million characters in all. A parser that goes one
    // call deeper per element without a limit could run out of stack here.
    for (int i = 0; i < 100000; ++i)
        deep += "<VarnelBank>";

    // The magic and the length are reversed separately, as a big-endian writer would store them,
    // and the text stays as it is.
    Bytes bigEndian = block (valid);
    std::reverse (bigEndian.begin(), bigEndian.begin() + 4);
    std::reverse (bigEndian.begin() + 4, bigEndian.begin() + 8);

    // The prefix sizes include the header, so 40 bytes leave 32 characters of text. A length of 30
    // ends the text inside the root tag, at "Progra", though the rest follows in the block. The
    // length 0xffffffff would be -1 if read as a signed 32-bit number.
    const struct
    {
        const char* label;
        Bytes bytes;
    } cases[] = {
        { "empty", {} },
        { "four bytes", { 0x56, 0x43, 0x32, 0x21 } },
        { "header only", prefix (block (valid), 8) },
        { "wrong magic", block (valid, -1, 0x21324357) },
        { "big-endian integers", bigEndian },
        { "zero length", block (valid, 0) },
        { "truncated text", prefix (block (valid), 40) },
        { "length beyond the block, text truncated", prefix (block (valid, 100000), 60) },
        { "huge length, text truncated", prefix (block (valid, 0xffffffffLL), 60) },
        { "length shorter than the text", block (valid, 30) },
        { "not xml", block ("hello, world") },
        { "binary", block ("\x01\x02\x03\xff\xfe") },
        { "invalid utf-8", block ("<VarnelBank Name=\"\xc0\xaf\"/>") },
        { "zero byte first", block (std::string ("\0", 1) + valid) },
        { "entity expansion",
          block ("<!DOCTYPE VarnelBank [<!ENTITY a \"&a;&a;\">]><VarnelBank Name=\"&a;\"/>") },
        { "deep nesting", block (deep) },
        { "wrong root", block ("<VarnelArpeggio Version=\"2\" Program=\"1\">" + programText (0.1f, 2) + "</VarnelArpeggio>") },
        { "other root with a program", block ("<Foo Program=\"7\">" + programText (0.1f, 2) + "</Foo>") },
    };

    const Snapshot before (processor);
    for (const auto& row : cases)
    {
        // The empty row passes a null pointer with size 0, since data() of an empty vector need
        // not be null.
        const void* data = row.bytes.empty() ? nullptr : row.bytes.data();
        processor.setStateInformation (data, (int) row.bytes.size());
        // Stops at the first failure: the rows share one processor, so one accepted block would
        // make the later comparisons fail as well and hide which row was at fault.
        ASSERT_TRUE (Snapshot (processor) == before) << "bank: " << row.label;
        processor.setCurrentProgramStateInformation (data, (int) row.bytes.size());
        ASSERT_TRUE (Snapshot (processor) == before) << "preset: " << row.label;
    }

    // A null pointer with a size, and a negative size, are refused as well.
    processor.setStateInformation (nullptr, 100);
    processor.setCurrentProgramStateInformation (nullptr, 100);
    // The temporary block lives until the end of the statement, so the pointer is valid during the
    // call and only the size is wrong.
    processor.setStateInformation (block (valid).data(), -5);
    EXPECT_TRUE (Snapshot (processor) == before);
}

TEST (StateChunks, BlocksOtherWritersMightMakeAreRead)
{
    TemporaryHome home;
    VarnelAudioProcessor processor;
    const int cutoff = findParameterIndex ("Cutoff");
    const std::string text = "<VarnelBank Name=\"\">" + programText (0.375f, 2) + "</VarnelBank>";

    // The length counting the terminating zero, as JUCE 7's own writer does,
    // with a declaration; a length beyond a complete text; bytes after it.
    Bytes withDeclaration = block ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + text);
    // Adds one to the low byte alone, which is right only while that byte is below 255. A longer
    // text in the fixture could need a carry into the next byte.
    withDeclaration[4] = static_cast<unsigned char> (withDeclaration[4] + 1);
    Bytes trailing = block (text);
    // The size passed in then exceeds what the header announces, and the reader must stop at the
    // end of the document.
    trailing.insert (trailing.end(), { 'j', 'u', 'n', 'k', 0xff });

    const struct
    {
        const char* label;
        Bytes bytes;
    } cases[] = {
        { "declaration", withDeclaration },
        { "length beyond a complete text", block (text, 1000000) },
        { "bytes after the block", trailing },
        { "names in any case", block ("<varnelbank NAME=\"\"><VARNELPROGRAM version=\"5\"><parameters><PARAMETER name=\"Cutoff\" "
                                      "value=\"0.375\"/></parameters><attributes/></VARNELPROGRAM></varnelbank>") },
    };

    for (const auto& row : cases)
    {
        // Set away from 0.375 before each row, so that every row has to do its own restore.
        processor.programs[0].values.parameters[cutoff] = 0.9f;
        processor.stateChanged = 0;
        processor.setStateInformation (row.bytes.data(), (int) row.bytes.size());
        EXPECT_EQ (processor.programs[0].values.parameters[cutoff], 0.375f) << row.label;
        EXPECT_EQ (processor.stateChanged.load(), 1) << row.label;
    }
}

TEST (ChunkBlock, WritesAndReadsItsOwnBlocks)
{
    juce::XmlElement document ("VarnelBank");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    document.setAttribute ("Name", juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e"));
    // Starts out filled, so that a writer that appends instead of replacing fails the comparison
    // below.
    juce::MemoryBlock written ("stale contents that must go", 27);
    ChunkBlock::write (document, written);

    // JUCE's writer puts characters beyond ASCII as character references.
    const std::string expected = "<VarnelBank Name=\"Gr&#246;&#223;e\"/>";
    // The expected block is framed by this file's own helper, which makes it a check on the writer
    // that doesn't rely on the reader.
    EXPECT_EQ (bytesOf (written), block (expected));

    const auto back = ChunkBlock::read (written.getData(), (int) written.getSize());
    ASSERT_NE (back, nullptr);
    // With false, the order of the attributes has to match as well.
    EXPECT_TRUE (back->isEquivalentTo (&document, false));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
