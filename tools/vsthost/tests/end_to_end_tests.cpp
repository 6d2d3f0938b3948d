// The built vsthost against the fake plug-in, through its command line.
// Every run also requires the fake plug-in to have seen no protocol breach.

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kPlugin = FAKEPLUG_LIBRARY;

// Runs vsthost and expects success: no crash, exit code 0 and no "violation" on the error stream.
// The checks are EXPECT rather than ASSERT because ASSERT cannot be used in a function that
// returns a value, so the caller gets the result even after a failure.
CommandResult runClean(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    CommandResult result = runVsthost(arguments, environment);
    EXPECT_FALSE(result.crashed) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("violation"), std::string::npos) << result.err;
    return result;
}

// Takes its list by value and puts the subcommand and the plug-in path in front. Each command
// stays one argument, spaces included, which is the quoted way of writing a script.
std::vector<std::string> script(std::vector<std::string> commands) {
    commands.insert(commands.begin(), {"run", kPlugin});
    return commands;
}

// A peak is printed with six significant digits.
double peakIn(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    // No peak can be negative, so a missing prefix fails the caller's comparison instead of
    // passing as silence.
    if (at == std::string::npos) return -1.0;
    return std::atof(text.c_str() + at + prefix.size());
}

// Compares whole lines and their order but allows other lines in between, so info may print more
// without breaking the test. The flag values add up: 0x10 + 0x20 + 0x100 = 0x130, matching the
// three names on the next line.
TEST(Info, DescribesThePlugin) {
    const CommandResult result = runClean({"info", kPlugin});
    const std::vector<std::string> expectedLines = {
        "magic: 0x56737450",
        "numPrograms: 3",
        "numParams: 2",
        "numInputs: 0",
        "numOutputs: 2",
        "flags: 0x130",
        "flagNames: canReplacing programChunks isSynth",
        "uniqueID: FkPl (0x466b506c)",
        "version: 0x10203",
        "vstVersion: 2400",
        "category: 2",
        "effectName: FakePlug",
        "vendor: Varnel Test",
        "product: FakePlug Synth",
        "vendorVersion: 0x10203",
        "canDo sendVstEvents: 1",
        "canDo sendVstMidiEvent: 1",
        "canDo receiveVstEvents: 1",
        "canDo receiveVstMidiEvent: 1",
        "canDo receiveVstTimeInfo: 1",
        "canDo conformsToWindowRules: 0",
        "canDo openCloseAnyThread: 0",
        "canDo offline: -1",
        "canDo midiProgramNames: 0",
        "canDo bypass: -1",
        "param 0: name=Gain display=50.0 label=% value=0.5",
        "param 1: name=Detune display=+0 label=cents value=0.5",
        "program 0: Init",
        "program 1: Bright",
        "program 2: Soft",
    };
    const std::vector<std::string> lines = splitLines(result.out);
    // Index after the last match. A line that is not found leaves it where it was, so one missing
    // line does not make the ones after it fail as well.
    size_t searchFrom = 0;
    for (const std::string& expected : expectedLines) {
        bool found = false;
        for (size_t i = searchFrom; i < lines.size() && !found; ++i) {
            if (lines[i] == expected) {
                found = true;
                searchFrom = i + 1;
            }
        }
        EXPECT_TRUE(found) << "missing or out of order: " << expected << "\n" << result.out;
    }
}

// This library is meant to offer only the older entry point, main. Reading the effect name proves
// that the plug-in was really created through it.
TEST(Info, FallsBackToTheMainEntryPoint) {
    const CommandResult result = runClean({"info", FAKEPLUG_MAINONLY_LIBRARY});
    EXPECT_EQ(parseKeyValues(result.out)["effectName"], "FakePlug");
}

struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // A leading "@" is replaced by a path in the scratch directory before the run.
    std::vector<std::string> arguments;
    // Entries have the form NAME=value; FAKEPLUG_MODE makes the fake plug-in misbehave.
    std::vector<std::string> environment;
    // Only this part of the message has to appear on the error stream, so the rest of the wording
    // is free to change.
    const char* messagePart;
};
// Test listings show the parameter; without these they would show raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class Failure : public ::testing::TestWithParam<FailureCase> {};

// Each case must end with exit code 1 and its message, not with a signal. It calls runVsthost
// directly because runClean would demand exit code 0.
TEST_P(Failure, IsReportedWithoutCrashing) {
    const FailureCase& c = GetParam();
    ScratchDirectory scratch;
    std::vector<std::string> arguments;
    // "@name" stands for a file in the scratch directory, made by the test.
    for (const std::string& argument : c.arguments) {
        if (argument == "@truncated.mid")
            writeWholeFile(scratch.path("truncated.mid"), {'M', 'T', 'h', 'd', 0,   0,   0, 6, 0, 0, 0, 1,
                                                           0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90});
        // Also serves the NotALibrary case, where an empty file is given as the plug-in.
        if (argument == "@empty.mid") writeWholeFile(scratch.path("empty.mid"), {});
        if (argument == "@note.mid")
            writeWholeFile(scratch.path("note.mid"),
                           buildMidiFile(0, 96, {TrackBuilder().noteOn(0, 60, 100).endOfTrack()}));
        // Names without a branch above, such as "@out.wav" or "@none", become paths but no file is
        // made, which is how MissingChunkFile gets a file that is absent. The "@" in "savechunk
        // program @x" is not the first character and stays as it is; that command fails on its
        // chunk kind before it uses the path.
        arguments.push_back(argument[0] == '@' ? scratch.path(argument.substr(1)) : argument);
    }
    const CommandResult result = runVsthost(arguments, c.environment);
    EXPECT_FALSE(result.crashed) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(c.messagePart), std::string::npos) << result.err;
    // The rules of the plug-in protocol hold on the error paths too, so a run that fails must
    // still shut the plug-in down properly.
    EXPECT_EQ(result.err.find("violation"), std::string::npos) << result.err;
}

// Several cases sit just past a limit: program 3 where the programs are 0 to 2, parameter 2 where
// the parameters are 0 and 1, and 8193 frames where a block holds 8192. The fake plug-in's own
// counts are part of the expected messages, so changing them means changing these cases.
std::vector<FailureCase> failureCases() {
    return {
        {"NoArguments", {}, {}, "usage"},
        {"UnknownCommand", {"explode"}, {}, "unknown command"},
        {"MissingLibrary", {"info", "/nonexistent/plugin.so"}, {}, "cannot load plug-in"},
        {"NotALibrary", {"info", "@empty.mid"}, {}, "cannot load plug-in"},
        {"NoEntryPoint", {"info", FAKEPLUG_NOENTRY_LIBRARY}, {}, "exports neither VSTPluginMain nor main"},
        {"NullEffect", {"info", kPlugin}, {"FAKEPLUG_MODE=null"}, "returned no AEffect"},
        {"BadMagic", {"info", kPlugin}, {"FAKEPLUG_MODE=badmagic"}, "bad magic 0x12345678"},
        {"InfoWithoutPlugin", {"info"}, {}, "usage"},
        {"MissingMidiFile", {"render", kPlugin, "/nonexistent.mid", "@out.wav"}, {}, "cannot open MIDI file"},
        {"TruncatedMidiFile", {"render", kPlugin, "@truncated.mid", "@out.wav"}, {}, "bad MIDI file"},
        {"EmptyMidiFile", {"render", kPlugin, "@empty.mid", "@out.wav"}, {}, "bad MIDI file"},
        {"UnwritableWav", {"render", kPlugin, "@note.mid", "/nonexistent/out.wav"}, {}, "cannot create WAV file"},
        {"UnknownOption", {"render", kPlugin, "@note.mid", "@out.wav", "--speed", "2"}, {}, "unknown option --speed"},
        {"BadRate", {"render", kPlugin, "@note.mid", "@out.wav", "--rate", "fast"}, {}, "--rate"},
        {"ZeroBlock", {"render", kPlugin, "@note.mid", "@out.wav", "--block", "0"}, {}, "--block"},
        {"ProgramOutOfRange", {"render", kPlugin, "@note.mid", "@out.wav", "--program", "3"}, {}, "3 programs"},
        {"ParameterOutOfRange", {"render", kPlugin, "@note.mid", "@out.wav", "--set", "2=0.5"}, {}, "2 parameters"},
        {"BothChunkKinds",
         {"render", kPlugin, "@note.mid", "@out.wav", "--bank-chunk", "@a", "--preset-chunk", "@b"},
         {},
         "exclude each other"},
        {"MissingChunkFile",
         {"render", kPlugin, "@note.mid", "@out.wav", "--preset-chunk", "@none"},
         {},
         "cannot open chunk file"},
        {"UnknownScriptCommand", {"run", kPlugin, "getparam 0", "dance"}, {}, "unknown script command 'dance'"},
        {"ProcessTooLong", {"run", kPlugin, "process 8193"}, {}, "process"},
        {"BadNoteKind", {"run", kPlugin, "note UP 60 100"}, {}, "ON or OFF"},
        {"BadNoteFrame", {"run", kPlugin, "noteat soon ON 60 100"}, {}, "noteat frame"},
        {"BadChunkKind", {"run", kPlugin, "savechunk program @x"}, {}, "'bank' or 'preset'"},
        {"SaveChunkUsage", {"save-chunk", kPlugin}, {}, "usage"},
        {"InstancesWithoutEditor", {"editor", kPlugin, "--instances", "2"}, {}, "plug-in has no editor"},
        {"NoInstances", {"editor", kPlugin, "--instances", "0"}, {}, "--instances"},
        {"InstancesWithOpens", {"editor", kPlugin, "--instances", "2", "--opens", "2"}, {}, "one instance"},
        {"TraceWithoutCalls", {"editor", kPlugin, "--instances", "2", "--trace"}, {}, "--trace goes with --calls"},
        {"ParallelAudioAlone", {"editor", kPlugin, "--parallel-audio"}, {}, "--parallel-audio goes with"},
    };
}

// The function at the end turns the case's name into the test's suffix; without it the tests would
// only be numbered.
INSTANTIATE_TEST_SUITE_P(Cases, Failure, ::testing::ValuesIn(failureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// The commands share one plug-in, so their order matters: the second "getparam 0" sees the value
// just set, and the third sees that of program 2.
TEST(Run, ScriptCommandsEachPrintOneLine) {
    const CommandResult result = runClean(script({
        "getparam 0",
        "setparam 0 0.25",
        "getparam 0",
        "text 0",
        "name 1",
        "text 1",
        "program 2",
        "getprogram",
        "progname",
        "getparam 0",
        "rename My Patch",
        "progname",
        "prognameat 1",
        "prognameat 2",
        "canautomate 0",
        "canautomate 1",
        "cando receiveVstMidiEvent",
        "automations",
    }));
    // Floats are printed with nine significant digits, enough to tell any two apart, so 0.2 shows
    // as 0.200000003. The automation list has no 0.25 in it: what setparam sets is not recorded
    // there, while its 0.200000003 is the value parameter 0 has after the change to program 2.
    EXPECT_EQ(splitLines(result.out), (std::vector<std::string>{
                                          "param 0 = 0.5",
                                          "ok",
                                          "param 0 = 0.25",
                                          "text 0 = 25.0",
                                          "name 1 = Detune",
                                          "text 1 = +0",
                                          "ok",
                                          "program = 2",
                                          "progname = Soft",
                                          "param 0 = 0.200000003",
                                          "ok",
                                          "progname = My Patch",
                                          "prognameat 1 = Bright",
                                          "prognameat 2 = My Patch",
                                          "canautomate 0 = 1",
                                          "canautomate 1 = 0",
                                          "cando receiveVstMidiEvent = 1",
                                          "automations = 2: 0=0.200000003, 1=0.75",
                                      }));
}

TEST(Run, WordsAsSeparateArgumentsWorkToo) {
    // "Two Words" arrives as a single argument and is taken whole. setparam stops collecting after
    // two arguments, so the next word starts a new command.
    const CommandResult result =
        runClean({"run", kPlugin, "setparam", "1", "0.75", "getparam", "1", "rename", "Two Words", "progname"});
    EXPECT_EQ(splitLines(result.out), (std::vector<std::string>{"ok", "param 1 = 0.75", "ok", "progname = Two Words"}));
}

// The script accepts numbers outside 0 to 1, infinities and nan. 1.5 and -inf read back as 1 and
// 0, while nan is only sent and not read back.
TEST(Run, OddParameterValuesReachThePlugin) {
    const CommandResult result =
        runClean(script({"setparam 0 1.5", "getparam 0", "setparam 0 -inf", "getparam 0", "setparam 1 nan"}));
    EXPECT_EQ(splitLines(result.out), (std::vector<std::string>{"ok", "param 0 = 1", "ok", "param 0 = 0", "ok"}));
}

// A note is stamped with the frame at which the next block starts. The blocks of 100, 512, 512 and
// 256 frames put the three notes at 100, 100 + 1024 = 1124 and 1124 + 256 = 1380.
TEST(Run, NotesSoundAndAreEchoedAtTheirFrames) {
    const CommandResult result = runClean(script({
        "process 100",
        "note ON 69 127",
        "process 512",
        "process 512",
        "note OFF 69 0",
        "process 256",
        "setparam 0 0.25",
        "note ON 81 127",
        "process 1000",
        "midiout",
    }));
    const std::vector<std::string> lines = splitLines(result.out);
    // ASSERT, because the lines are indexed below and a short list must end the test here.
    ASSERT_EQ(lines.size(), 10u) << result.out;
    EXPECT_EQ(lines[0], "peak = 0 midiOut = 0");
    // Gain 0.5 at full velocity gives a peak of 0.5. The tolerance is there because the samples of
    // a sine seldom fall exactly on its crest.
    EXPECT_NEAR(peakIn(lines[2], "peak = "), 0.5, 1e-3);
    EXPECT_NE(lines[2].find("midiOut = 1"), std::string::npos);
    EXPECT_NEAR(peakIn(lines[3], "peak = "), 0.5, 1e-3);
    // The note is still sounding but nothing new was sent, so this block echoes no event.
    EXPECT_NE(lines[3].find("midiOut = 0"), std::string::npos);
    // The note-off takes effect on the block's first frame, so the whole block is silent although
    // one event is echoed.
    EXPECT_EQ(lines[5], "peak = 0 midiOut = 1");
    EXPECT_NEAR(peakIn(lines[8], "peak = "), 0.25, 1e-3);
    EXPECT_EQ(lines[9], "midiout = 3: 100 90 45 7f, 1124 80 45 00, 1380 90 51 7f");
}

// Stamps count from the start of the block that carries them. With 64 frames already processed, 37
// becomes 101 and 90 becomes 154. The second note also covers the lower-case spelling of its kind.
TEST(Run, NoteAtStampsTheNoteWithItsFrame) {
    const CommandResult result =
        runClean(script({"process 64", "noteat 37 ON 69 127", "noteat 90 off 69 0", "process 100", "midiout"}));
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[4], "midiout = 2: 101 90 45 7f, 154 80 45 00");
}

// In this mode each block carries one NaN per channel, hence 2 for a stereo plug-in. The peak
// stays 0, so a NaN must be counted without entering the peak.
TEST(Run, NonFiniteOutputIsCounted) {
    const CommandResult result = runClean(script({"process 64", "process 64"}), {"FAKEPLUG_MODE=nan"});
    EXPECT_EQ(splitLines(result.out),
              (std::vector<std::string>{"peak = 0 midiOut = 0 nonFinite = 2", "peak = 0 midiOut = 0 nonFinite = 2"}));
}

// Saving and loading happen in separate processes, so the values can only have travelled through
// the file.
TEST(Chunks, PresetSurvivesASaveAndALoad) {
    ScratchDirectory scratch;
    const std::string file = scratch.path("preset.bin");
    const CommandResult saved = runClean({"save-chunk", kPlugin, file, "--preset", "--set", "0=0.3", "--set", "1=0.6"});
    // The printed size and the size of the file are checked separately, since the first could be
    // right while the writing went wrong.
    EXPECT_EQ(saved.out, "bytes: 12\n");
    EXPECT_EQ(readWholeFile(file).size(), 12u);

    const CommandResult loaded = runClean(script({"loadchunk preset " + file, "getparam 0", "getparam 1"}));
    EXPECT_EQ(splitLines(loaded.out),
              (std::vector<std::string>{"ok (1)", "param 0 = 0.300000012", "param 1 = 0.600000024"}));
}

// Program 1 is renamed and changed without an explicit store, and the bank must still hold both
// edits as well as the selection. Program 0 is read back to show that the others were left alone.
TEST(Chunks, BankKeepsProgramsNamesAndSelection) {
    ScratchDirectory scratch;
    const std::string file = scratch.path("bank.bin");
    const CommandResult saved =
        runClean(script({"program 1", "rename Keep Me", "setparam 0 0.9", "savechunk bank " + file}));
    EXPECT_EQ(splitLines(saved.out).back(), "bytes: 112");

    const CommandResult loaded =
        runClean(script({"loadchunk bank " + file, "getprogram", "progname", "getparam 0", "prognameat 0"}));
    EXPECT_EQ(splitLines(loaded.out), (std::vector<std::string>{"ok (1)", "program = 1", "progname = Keep Me",
                                                                "param 0 = 0.899999976", "prognameat 0 = Init"}));

    // Without --preset, save-chunk writes the whole bank: the size is 112 again, not the 12 of a
    // preset, and the selected program is restored with it.
    const CommandResult fromCommand = runClean({"save-chunk", kPlugin, scratch.path("bank2.bin"), "--program", "2"});
    EXPECT_EQ(fromCommand.out, "bytes: 112\n");
    const CommandResult selected = runClean(script({"loadchunk bank " + scratch.path("bank2.bin"), "getprogram"}));
    EXPECT_EQ(splitLines(selected.out).back(), "program = 2");
}

// vsthost does not look inside a chunk. The plug-in's refusal shows as "ok (0)", the run still
// ends with exit code 0, and the parameter keeps its starting value.
TEST(Chunks, GarbageIsHandedOverAndRefusedByThePlugin) {
    ScratchDirectory scratch;
    writeWholeFile(scratch.path("junk.bin"), {1, 2, 3});
    const CommandResult result = runClean(script({"loadchunk preset " + scratch.path("junk.bin"), "getparam 0"}));
    EXPECT_EQ(splitLines(result.out), (std::vector<std::string>{"ok (0)", "param 0 = 0.5"}));
}

// ---- render -----------------------------------------------------------------

struct RenderOutput {
    // The "key: value" lines that render prints, with the values kept as text so that tests can
    // compare them exactly.
    std::map<std::string, std::string> summary;
    std::vector<std::string> midiOut;
    // The complete file, header included; leftSampleAt finds the samples in it.
    std::vector<unsigned char> wav;
};

// Renders a MIDI file held in memory through the real command line and collects everything the run
// produced. The run has to be clean, so failures of render itself are tested elsewhere.
RenderOutput render(const std::vector<unsigned char>& midiFile, const std::vector<std::string>& options,
                    const std::vector<std::string>& environment = {}) {
    ScratchDirectory scratch;
    writeWholeFile(scratch.path("in.mid"), midiFile);
    std::vector<std::string> arguments = {
        "render", kPlugin, scratch.path("in.mid"), scratch.path("out.wav"), "--midi-out", scratch.path("out.txt")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandResult result = runClean(arguments, environment);
    const std::vector<unsigned char> midiOut = readWholeFile(scratch.path("out.txt"));
    // The files are read into the result while the scratch directory still exists, so the caller
    // needs none of its paths.
    return {parseKeyValues(result.out), splitLines(std::string(midiOut.begin(), midiOut.end())),
            readWholeFile(scratch.path("out.wav"))};
}

// Reads one sample of the left channel as a 32-bit float.
float leftSampleAt(const std::vector<unsigned char>& wav, size_t frame) {
    // The samples start after a 58-byte header, and a frame is two floats of 4 bytes, left first.
    // Frame 22050 therefore starts at 58 + 176400 = 176458.
    const size_t offset = 58 + frame * 8;
    uint32_t bits = 0;
    // Builds the value from its highest byte down, so the little-endian file reads the same on any
    // machine. at() throws if the file is too short, which fails the test instead of reading past
    // the end.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | wav.at(offset + static_cast<size_t>(i));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(Render, EventsArriveAtTheirFramesAcrossBlockBoundaries) {
    // 96 ticks per quarter at the default 120 BPM: 96 ticks = 0.5 s.
    TrackBuilder track;
    // Times are given as distances from the event before, so the note starts at tick 96 and ends
    // at tick 192, frames 22050 and 44100. Neither is a multiple of 512: the first lies 34 frames
    // into its block, the second 68.
    track.noteOn(96, 60, 127).noteOff(96, 60).endOfTrack();
    const RenderOutput out = render(buildMidiFile(0, 96, {track}), {"--block", "512", "--tail", "0.5"});

    EXPECT_EQ(out.summary.at("frames"), "66150");  // the note-off at 44100 plus half a second
    EXPECT_EQ(out.summary.at("midiOut"), "2");
    EXPECT_EQ(out.summary.at("nonFinite"), "0");
    EXPECT_NEAR(std::atof(out.summary.at("peak").c_str()), 0.5, 1e-3);
    EXPECT_EQ(out.midiOut, (std::vector<std::string>{"22050 90 3c 7f", "44100 80 3c 00"}));

    // ASSERT, because the samples read below depend on this size.
    ASSERT_EQ(out.wav.size(), 58u + 66150u * 8u);
    EXPECT_EQ(leftSampleAt(out.wav, 22049), 0.0f);
    EXPECT_EQ(leftSampleAt(out.wav, 22050), 0.0f);  // sine starts at phase zero
    EXPECT_NE(leftSampleAt(out.wav, 22051), 0.0f);
    EXPECT_NE(leftSampleAt(out.wav, 44099), 0.0f);
    // Silence from this very frame on shows that the note-off was applied inside the block and not
    // at its edge.
    EXPECT_EQ(leftSampleAt(out.wav, 44100), 0.0f);
}

// Event times must come from the file alone. Blocks of one frame put each event at the start of
// its own block, while in blocks of 4096 the note falls in the middle of the first.
TEST(Render, BlockSizeDoesNotMoveEvents) {
    TrackBuilder track;
    track.tempo(0, 600000).noteOn(37, 64, 90).controller(1000, 7, 3).endOfTrack();
    const std::vector<unsigned char> file = buildMidiFile(0, 480, {track});
    const RenderOutput reference = render(file, {"--block", "512"});
    for (const char* block : {"1", "7", "64", "4096"}) {
        const RenderOutput other = render(file, {"--block", block});
        EXPECT_EQ(other.midiOut, reference.midiOut) << "block " << block;
        EXPECT_EQ(other.summary.at("frames"), reference.summary.at("frames"));
    }
    // 37 ticks at 600000 us per 480 ticks, at 44100 Hz.
    EXPECT_EQ(reference.midiOut.front(), std::to_string(std::llround(37 * 0.6 / 480 * 44100)) + " 90 40 5a");
}

// The tempo changes are in one track and the notes in another, so the map has to apply across
// tracks. The first 96 ticks last 1 s, or 44100 frames, and the next 96 last 0.25 s, or 11025,
// which puts the note-off at 55125.
TEST(Render, FormatOneFileUsesItsTempoMap) {
    TrackBuilder conductor;
    conductor.tempo(0, 1000000).tempo(96, 250000).endOfTrack();
    TrackBuilder notes;
    notes.noteOn(96, 60, 100).noteOff(96, 60).endOfTrack();
    const RenderOutput out = render(buildMidiFile(1, 96, {conductor, notes}), {"--tail", "0", "--tempo", "77"});
    // 1 s at 60 BPM, then a quarter at 240 BPM; the transport tempo does not time the file.
    EXPECT_EQ(out.midiOut, (std::vector<std::string>{"44100 90 3c 64", "55125 80 3c 00"}));
    // One more than the last event's frame: even with no tail, the render has to include the frame
    // on which that event falls.
    EXPECT_EQ(out.summary.at("frames"), "55126");
}

TEST(Render, StateOptionsShapeTheSound) {
    TrackBuilder track;
    // At full velocity the peak equals the gain, so one number shows which state was in force.
    // There is no note-off, and the note sounds through the default tail.
    track.noteOn(0, 69, 127).endOfTrack();
    const std::vector<unsigned char> file = buildMidiFile(0, 96, {track});
    const auto peakWith = [&file](const std::vector<std::string>& options) {
        return std::atof(render(file, options).summary.at("peak").c_str());
    };
    EXPECT_NEAR(peakWith({}), 0.5, 1e-3);
    EXPECT_NEAR(peakWith({"--set", "0=0.25"}), 0.25, 1e-3);
    EXPECT_NEAR(peakWith({"--program", "1"}), 0.8, 1e-3);
    // Program 1 alone gives 0.8, so 0.1 shows that --set is applied after --program.
    EXPECT_NEAR(peakWith({"--program", "1", "--set", "0=0.1"}), 0.1, 1e-3);

    ScratchDirectory scratch;
    runClean({"save-chunk", kPlugin, scratch.path("p.bin"), "--preset", "--set", "0=0.4"});
    EXPECT_NEAR(peakWith({"--preset-chunk", scratch.path("p.bin")}), 0.4, 1e-3);
    runClean({"save-chunk", kPlugin, scratch.path("b.bin"), "--program", "2"});
    // The saved bank has program 2 selected, whose gain is 0.2, so loading it must bring back the
    // selection as well as the values.
    EXPECT_NEAR(peakWith({"--bank-chunk", scratch.path("b.bin")}), 0.2, 1e-3);
}

// The end of the track lies half a second in, but only events count towards the length. The tail
// therefore starts at frame 0, and 0.25 s at 48000 Hz is 12000 frames.
TEST(Render, EmptySequenceRendersTheTail) {
    const RenderOutput out =
        render(buildMidiFile(0, 96, {TrackBuilder().endOfTrack(96)}), {"--tail", "0.25", "--rate", "48000"});
    EXPECT_EQ(out.summary.at("frames"), "12000");
    EXPECT_EQ(out.summary.at("peak"), "0");
    EXPECT_EQ(out.summary.at("midiOut"), "0");
}

TEST(Render, NonFiniteSamplesAreCounted) {
    TrackBuilder track;
    track.noteOn(0, 60, 100).endOfTrack();
    // The length is the tail after a note at frame 0, and 22050 frames make 22 full blocks of 1000
    // and one of 50.
    const RenderOutput out =
        render(buildMidiFile(0, 96, {track}), {"--tail", "0.5", "--block", "1000"}, {"FAKEPLUG_MODE=nan"});
    // 22050 frames in 23 blocks, one NaN per channel per block.
    EXPECT_EQ(out.summary.at("nonFinite"), "46");
    // The peak is velocity over 127 times the gain, about 0.394, and the NaNs must not disturb it.
    EXPECT_NEAR(std::atof(out.summary.at("peak").c_str()), 100.0 / 127 * 0.5, 1e-3);
}

// Controller 102 asks the fake plug-in about the host; its reply is the
// controller value it sends back.
struct QueryCase {
    const char* name;
    std::vector<std::string> options;
    uint32_t tick;  // 96 per quarter at 120 BPM
    // Sent as the controller's value; it selects the question.
    uint8_t query;
    // The reply travels as a MIDI data byte, so it has to lie between 0 and 127. That is why a
    // rate of 48000 is expected back as 48.
    int expectedReply;
};
void PrintTo(const QueryCase& c, std::ostream* out) {
    *out << c.name;
}

class HostAsSeenByThePlugin : public ::testing::TestWithParam<QueryCase> {};

TEST_P(HostAsSeenByThePlugin, AnswersQueries) {
    const QueryCase& c = GetParam();
    TrackBuilder track;
    track.controller(c.tick, 102, c.query).endOfTrack();
    std::vector<std::string> options = c.options;
    // With no tail the render stops right after the query's frame. The options are copied first
    // because the case itself is const.
    options.insert(options.end(), {"--tail", "0"});
    const RenderOutput out = render(buildMidiFile(0, 96, {track}), options);
    // Exactly one event means that the query was answered once and nothing else came back.
    ASSERT_EQ(out.midiOut.size(), 1u);
    char expected[16];
    // 66 is controller 102 in hex, and the reply is in hex too, so a tempo of 120 appears as "b0
    // 66 78". The line begins with a frame number that is not checked, hence the search within it.
    std::snprintf(expected, sizeof expected, "b0 66 %02x", c.expectedReply);
    EXPECT_NE(out.midiOut[0].find(expected), std::string::npos) << out.midiOut[0];
}

// QuarterNotesAtBlockStart tells the block's start from the event's own frame: at 3 s and 100 BPM
// the event itself would be at quarter 5, while the start of its block gives 4. In
// SamplePosFollowsBlocks, tick 500 lies near frame 114844, inside the 300-frame block that starts
// at 114600.
INSTANTIATE_TEST_SUITE_P(
    Queries, HostAsSeenByThePlugin,
    ::testing::Values(QueryCase{"RealtimeInsideProcessing", {}, 0, 0, 2}, QueryCase{"PlayingByDefault", {}, 0, 1, 1},
                      QueryCase{"StoppedOnRequest", {"--playing", "0"}, 0, 1, 0},
                      QueryCase{"DefaultTempo", {}, 0, 2, 120},
                      QueryCase{"TransportTempo", {"--tempo", "90"}, 0, 2, 90},
                      QueryCase{"TimeSignatureNumerator", {}, 0, 3, 4},
                      QueryCase{"TimeSignatureDenominator", {}, 0, 4, 4},
                      // 3 s into the file, in the block starting at 132096 (512-frame blocks):
                      // 132096 / 44100 s at 100 BPM is 4.99 quarters.
                      QueryCase{"QuarterNotesAtBlockStart", {"--tempo", "100"}, 576, 5, 4},
                      QueryCase{"SamplePosFollowsBlocks", {"--block", "300"}, 500, 6, 1},
                      QueryCase{"HostVersionAtEntry", {}, 0, 7, 24}, QueryCase{"NoProtocolBreaches", {}, 300, 8, 1},
                      QueryCase{"SampleRate", {"--rate", "48000"}, 0, 9, 48}, QueryCase{"TimeFlags", {}, 0, 10, 1},
                      QueryCase{"HostInstanceReachableFromEntryPoint", {}, 0, 11, 1}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

}  // namespace
