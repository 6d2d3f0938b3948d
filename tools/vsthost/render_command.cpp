/*
 * Renders a MIDI file through a plug-in into a stereo WAV file and prints a short summary.
 * Options, MIDI data, event schedule and output length are all settled before the plug-in is
 * loaded, so bad input fails early and without touching the output file. After that the order
 * matters: transport and plug-in state are set while the plug-in is suspended, and audio runs only
 * between resume() and suspend().
 */
#include "commands.h"

#include "command_line.h"
#include "file_io.h"
#include "host_error.h"
#include "midi_file.h"
#include "plugin_host.h"
#include "plugin_state.h"
#include "renderer.h"
#include "text_format.h"
#include "wav_writer.h"

namespace {

constexpr const char* kUsage =
    "vsthost render <plugin.so> <in.mid> <out.wav> [--rate R] [--block N] [--program P] [--tail SECONDS] "
    "[--tempo BPM] [--playing 0|1] [--start FRAME] [--bank-chunk FILE | --preset-chunk FILE] [--midi-out FILE] [--set I=V ...]";

// Longer songs are far more likely a corrupt delta time than music, and
// rendering hours of audio would look like a hang.
constexpr double kMaxSequenceSeconds = 3600.0;
constexpr double kMaxTailSeconds = 3600.0;
constexpr int64_t kMaxBlockSize = 65536;
constexpr int64_t kMaxStartFrame = int64_t{1} << 40;
constexpr uint16_t kWavChannels = 2;

const std::vector<OptionDefinition> kOptions = {
    {"--rate"},    {"--block"},      {"--program"},      {"--tail"},     {"--tempo"},
    {"--playing"}, {"--start"},      {"--bank-chunk"}, {"--preset-chunk"}, {"--midi-out"}, {"--set", true, true},
};

}  // namespace

int runRenderCommand(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = parseArguments(arguments, kOptions);
    requirePositionalCount(parsed, 3, kUsage);
    const std::string& pluginPath = parsed.positional[0];
    const std::string& midiPath = parsed.positional[1];
    const std::string& wavPath = parsed.positional[2];

    PluginSetup setup;
    // Parsed as an integer, so the rate can be handed to the WAV writer as uint32_t later without
    // losing a fraction.
    setup.sampleRate =
        static_cast<double>(parseInteger(parsed.value("--rate").value_or("44100"), "--rate", 1000, 768000));
    setup.blockSize =
        static_cast<int32_t>(parseInteger(parsed.value("--block").value_or("512"), "--block", 1, kMaxBlockSize));
    const double tailSeconds = parseNumber(parsed.value("--tail").value_or("1"), "--tail", 0.0, kMaxTailSeconds);
    TransportSettings transport;
    transport.sampleRate = setup.sampleRate;
    // Far beyond what hosts send, so a test can probe how a plug-in copes.
    transport.tempo = parseNumber(parsed.value("--tempo").value_or("120"), "--tempo", 1e-9, 1e9);
    transport.playing = parseInteger(parsed.value("--playing").value_or("1"), "--playing", 0, 1) == 1;
    // Negative values are accepted, so the transport can start before frame zero.
    transport.startFrame = parseInteger(parsed.value("--start").value_or("0"), "--start", -kMaxStartFrame, kMaxStartFrame);
    const PluginState state = pluginStateFrom(parsed);

    const MidiSequence sequence = readMidiFile(midiPath);
    const std::vector<ScheduledMidiEvent> events = scheduleEvents(sequence, setup.sampleRate);
    // The events are in time order, so the last one alone decides the length. At 44100 Hz the
    // limit is frame 158760000; an event exactly there still passes.
    if (!events.empty() && events.back().frame > static_cast<int64_t>(kMaxSequenceSeconds * setup.sampleRate))
        throw HostError("MIDI file '" + midiPath + "' runs longer than " + std::to_string(int(kMaxSequenceSeconds)) +
                        " seconds");
    const int64_t totalFrames = renderLength(events, tailSeconds, setup.sampleRate);
    // totalFrames includes the tail, which the check above ignores: one hour of events plus one
    // hour of tail at 768000 Hz is about 5.5 billion frames.
    if (static_cast<uint64_t>(totalFrames) > WavWriter::maxFrames(kWavChannels))
        throw HostError("render of " + std::to_string(totalFrames) + " frames would not fit in a WAV file");

    PluginHost host(pluginPath, setup);
    // The constructor already installed a transport in which it set just the sample rate; this one
    // repeats the rate and adds tempo, play state and start frame.
    host.services().setTransport(transport);
    applyPluginState(host, state);

    WavWriter wav(wavPath, static_cast<uint32_t>(setup.sampleRate), kWavChannels);
    host.resume();
    const RenderResult result = renderToWav(host, events, totalFrames, wav);
    host.suspend();
    wav.close();

    const std::vector<CapturedMidiEvent> midiOut = host.services().midiOut();
    if (auto midiOutPath = parsed.value("--midi-out"))
        writeTextFile(*midiOutPath, midiOutText(midiOut), "MIDI output file");

    printLine("frames: " + std::to_string(result.frames));
    printLine("peak: " + formatFloat6(result.peak));
    printLine("midiOut: " + std::to_string(midiOut.size()));
    printLine("nonFinite: " + std::to_string(result.nonFinite));
    return 0;
}
