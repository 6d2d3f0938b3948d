/*
 * Runs a script against one plug-in instance and prints one line for each command. The whole
 * script is parsed before the plug-in is loaded, but argument values are checked only when their
 * command's turn comes, after the earlier ones have taken effect. Notes are merely queued; the
 * next process command sends them, renders one block and moves the frame position on. Parameters,
 * programs and the captured MIDI and automation stay with the host object the runner refers to, so
 * a command works on what those before it left behind.
 */
#include "commands.h"

#include "audio_buffers.h"
#include "command_line.h"
#include "file_io.h"
#include "host_error.h"
#include "plugin_host.h"
#include "plugin_state.h"
#include "script.h"
#include "text_format.h"
#include "vst_event_list.h"

#include <array>
#include <cstring>

namespace {

// Every `process N` must fit in the block size announced at load time.
constexpr int32_t kScriptBlockSize = 8192;

// Keeps what has to last from one command to the next. It holds the host by reference, so the host
// must outlive it.
class ScriptRunner {
public:
    // The channel counts come from the plug-in and are checked before they size a buffer. Both
    // buffers are made once for the largest block, and shorter blocks use only their start.
    explicit ScriptRunner(PluginHost& host)
        : host_(host),
          inputs_(clampedChannels(host.effect().numInputs, "inputs"), kScriptBlockSize),
          outputs_(clampedChannels(host.effect().numOutputs, "outputs"), kScriptBlockSize) {}

    std::string run(const ScriptCommand& command) {
        // args is indexed without a check below because parseScript has already held each command
        // to its argument count.
        const std::vector<std::string>& args = command.arguments;
        switch (command.op) {
            case ScriptOp::GetParam: {
                const int32_t index = parseIndex(args[0], "getparam");
                return "param " + std::to_string(index) + " = " + formatFloat9(host_.getParameter(index));
            }
            case ScriptOp::SetParam:
                // Values outside 0 to 1 are passed on as they are, since the script may want to
                // see how the plug-in treats them.
                host_.setParameter(parseIndex(args[0], "setparam"), parseAnyFloat(args[1], "setparam value"));
                return "ok";
            case ScriptOp::Text: {
                const int32_t index = parseIndex(args[0], "text");
                return "text " + std::to_string(index) + " = " + textOf(vst::EffectOp::GetParamDisplay, index);
            }
            case ScriptOp::Name: {
                const int32_t index = parseIndex(args[0], "name");
                return "name " + std::to_string(index) + " = " + textOf(vst::EffectOp::GetParamName, index);
            }
            case ScriptOp::Program:
                // SetProgram takes the program number in value and leaves index at 0, unlike the
                // parameter calls and GetProgramNameIndexed, which take theirs in index.
                host_.dispatch(vst::EffectOp::SetProgram, 0, parseIndex(args[0], "program"));
                return "ok";
            case ScriptOp::GetProgram:
                return "program = " + std::to_string(host_.dispatch(vst::EffectOp::GetProgram));
            case ScriptOp::ProgName:
                return "progname = " + textOf(vst::EffectOp::GetProgramName, 0);
            case ScriptOp::Rename:
                return rename(args[0]);
            case ScriptOp::ProgNameAt: {
                const int32_t program = parseIndex(args[0], "prognameat");
                return "prognameat " + std::to_string(program) + " = " +
                       textOf(vst::EffectOp::GetProgramNameIndexed, program);
            }
            case ScriptOp::SaveChunk: {
                const std::vector<unsigned char> chunk = host_.getChunk(parseChunkKind(args[0]));
                writeBinaryFile(args[1], chunk, "chunk file");
                return "bytes: " + std::to_string(chunk.size());
            }
            case ScriptOp::LoadChunk: {
                const ChunkKind kind = parseChunkKind(args[0]);
                // The plug-in's answer is printed and not judged, so a chunk it turns down gives
                // "ok (0)" and the script goes on.
                const intptr_t result = host_.setChunk(kind, readBinaryFile(args[1], kMaxChunkFileBytes, "chunk file"));
                return "ok (" + std::to_string(result) + ")";
            }
            case ScriptOp::CanAutomate: {
                const int32_t index = parseIndex(args[0], "canautomate");
                return "canautomate " + std::to_string(index) + " = " +
                       std::to_string(host_.dispatch(vst::EffectOp::CanBeAutomated, index));
            }
            case ScriptOp::CanDo:
                return "cando " + args[0] + " = " + std::to_string(host_.canDo(args[0]));
            case ScriptOp::Note:
                return queueNote(args[0], args[1], args[2], 0);
            case ScriptOp::NoteAt:
                // The frame comes first in the script but last in queueNote, and counts from the
                // start of the next processed block.
                return queueNote(args[1], args[2], args[3], parseFrame(args[0]));
            case ScriptOp::Process:
                // The upper limit is what the buffers hold and what the plug-in was told to
                // expect. It also means the cast loses nothing.
                return process(static_cast<int32_t>(parseInteger(args[0], "process", 0, kScriptBlockSize)));
            case ScriptOp::Automations:
                return automations();
            case ScriptOp::MidiOut:
                return midiOut();
        }
        // Each case returns, so this is reached only by an op that has no case.
        throw HostError("unhandled script command '" + command.text + "'");
    }

private:
    // Returns the count unchanged or throws; it does not cut a count down to the limit.
    static int clampedChannels(int32_t count, const char* what) {
        if (count < 0 || count > kMaxPluginChannels)
            throw HostError("plug-in declares " + std::to_string(count) + " " + what);
        return count;
    }

    // Indices go to the plug-in unchecked on purpose: how it copes with an
    // out-of-range index is one of the things a script may want to probe.
    static int32_t parseIndex(const std::string& text, const std::string& what) {
        return static_cast<int32_t>(parseInteger(text, what, INT32_MIN, INT32_MAX));
    }

    std::string textOf(vst::EffectOp op, int32_t index) { return printable(host_.dispatchForText(op, index)); }

    std::string rename(const std::string& name) {
        // The dispatcher wants a writable pointer, hence the copy. At most 255 bytes of the name
        // are copied into the zeroed buffer, so the last byte stays zero and a longer name is cut
        // but still terminated.
        std::array<char, 256> buffer{};
        std::strncpy(buffer.data(), name.c_str(), buffer.size() - 1);
        host_.dispatch(vst::EffectOp::SetProgramName, 0, 0, buffer.data());
        return "ok";
    }

    // Any frame, before the block or beyond it included, and in the order
    // given: how the plug-in copes with a host's odd stamps is one of the
    // things a script may want to probe.
    static int32_t parseFrame(const std::string& text) {
        return static_cast<int32_t>(parseInteger(text, "noteat frame", INT32_MIN, INT32_MAX));
    }

    std::string queueNote(const std::string& kind, const std::string& noteText, const std::string& velocityText,
                          int32_t frame) {
        // Only the all-capital and all-small spellings are accepted, so "On" throws. The low four
        // bits of the status stay zero, which is the first MIDI channel.
        uint8_t status = 0;
        if (kind == "ON" || kind == "on")
            status = 0x90;
        else if (kind == "OFF" || kind == "off")
            status = 0x80;
        else
            throw HostError("note: expected ON or OFF, got '" + kind + "'");
        const auto note = static_cast<uint8_t>(parseInteger(noteText, "note number", 0, 127));
        const auto velocity = static_cast<uint8_t>(parseInteger(velocityText, "note velocity", 0, 127));
        // The event waits here through any other commands until the next process, together with
        // the notes queued before it.
        pendingEvents_.addMidi(makeMidiMessage(status, note, velocity), frame);
        return "ok";
    }

    std::string process(int32_t frames) {
        // The host's count runs over the whole script, so the difference taken after the block
        // gives the events of this block alone.
        const size_t midiBefore = host_.services().midiOutCount();
        inputs_.clear();
        // Without this, a plug-in that writes nothing would be measured by what the previous block
        // left behind.
        outputs_.clear();
        host_.processBlock(pendingEvents_, inputs_.channels(), outputs_.channels(), frames, framePosition_);
        // The events must stay in place until processBlock returns. They are dropped afterwards so
        // that the next block does not send them again.
        pendingEvents_.clear();
        framePosition_ += frames;

        SignalMeter meter;
        // Only the first frames samples of each channel belong to this block; the buffers are
        // longer.
        meter.measure(outputs_.channels(), outputs_.channelCount(), frames);
        std::string line = "peak = " + formatFloat6(meter.peak()) +
                           " midiOut = " + std::to_string(host_.services().midiOutCount() - midiBefore);
        // Only mentioned when it happens, so the usual line stays as documented.
        if (meter.nonFiniteCount() > 0) line += " nonFinite = " + std::to_string(meter.nonFiniteCount());
        return line;
    }

    // Lists what the host has recorded so far, not just since the last call. With no records the
    // separator is never added and the line is "automations = 0".
    std::string automations() const {
        const std::vector<AutomationRecord> records = host_.services().automations();
        std::string line = "automations = " + std::to_string(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            line += (i == 0 ? ": " : ", ") + std::to_string(records[i].index) + "=" + formatFloat9(records[i].value);
        return line;
    }

    // Frames are printed in decimal and the three message bytes in hex, so note 69 at full
    // velocity on frame 100 reads "100 90 45 7f". Listing the events does not remove them.
    std::string midiOut() const {
        const std::vector<CapturedMidiEvent> events = host_.services().midiOut();
        std::string line = "midiout = " + std::to_string(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            const MidiMessage& m = events[i].message;
            line += (i == 0 ? ": " : ", ") + std::to_string(events[i].frame) + " " + hexByte(m.status()) + " " +
                    hexByte(m.data1()) + " " + hexByte(m.data2());
        }
        return line;
    }

    PluginHost& host_;
    AudioBuffers inputs_;
    AudioBuffers outputs_;
    VstEventList pendingEvents_;
    // Absolute frame at which the next block starts; processBlock receives it before it is moved
    // on.
    int64_t framePosition_ = 0;
};

}  // namespace

int runScriptCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw HostError("usage: vsthost run <plugin.so> <command>...");
    // The first argument is the plug-in's path, so the script starts at the second. Parsing comes
    // before loading, and a misspelt command therefore fails without touching the plug-in.
    const std::vector<ScriptCommand> script =
        parseScript(std::vector<std::string>(arguments.begin() + 1, arguments.end()));

    PluginSetup setup;
    setup.blockSize = kScriptBlockSize;
    PluginHost host(arguments[0], setup);
    // Made while the plug-in is still suspended, so an impossible channel count is refused before
    // processing is switched on. Being declared after host, it is also destroyed first.
    ScriptRunner runner(host);
    host.resume();
    // Each line is printed before the next command runs, so when a command throws, the results of
    // those before it are already out.
    for (const ScriptCommand& command : script) printLine(runner.run(command));
    return 0;
}
