/*
 * Opens a plug-in's editor in a host window, keeps it idling for a set time and prints what
 * happened. Options are parsed and cross-checked first; --instances or --calls hands the whole run
 * to runMultiInstanceSession, and otherwise one plug-in is loaded, the window connected and audio
 * started on request. Each open then asks for the rectangle, shows the window, opens the editor
 * and loops over idle calls, window events, display refreshes and timed actions before closing.
 * The audio thread runs across all opens and is stopped before its counts are printed.
 */
#include "commands.h"

#include "audio_thread.h"
#include "command_line.h"
#include "host_error.h"
#include "host_window.h"
#include "multi_instance_session.h"
#include "open_editor.h"
#include "plugin_host.h"
#include "text_format.h"
#include "file_io.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kUsage =
    "vsthost editor <plugin.so> [--seconds S] [--opens N] [--screenshot FILE.png] [--process] "
    "[--no-error-handler] [--rate R] [--block N] [--set-at S:I=V]... [--screenshot-at S:FILE.png]... "
    "[--ready FILE] [--instances N] [--calls SEED] [--trace] [--call-thread] [--parallel-audio]";

// The fields are name, takesValue and repeatable, so a lone false marks a flag and two trues mark
// an option that may be given several times.
const std::vector<OptionDefinition> kOptions = {
    {"--seconds"}, {"--opens"}, {"--screenshot"}, {"--process", false}, {"--no-error-handler", false},
    {"--rate"},    {"--block"},    {"--set-at", true, true}, {"--screenshot-at", true, true}, {"--ready"},
    {"--instances"}, {"--calls"}, {"--trace", false}, {"--call-thread", false}, {"--parallel-audio", false},
};

// "S:REST": a time in seconds into the first open and what happens then.
struct TimedAction {
    double seconds = 0.0;
    std::string rest;
    bool done = false;
};

// Splits at the first colon, so later ones stay in the rest: "1.5:3=0.25" becomes 1.5 seconds and
// "3=0.25". The rest is not checked here.
std::vector<TimedAction> parseTimed(const std::vector<std::string>& texts, const std::string& what) {
    std::vector<TimedAction> actions;
    for (const std::string& text : texts) {
        const size_t colon = text.find(':');
        if (colon == std::string::npos) throw HostError(what + " " + text + ": expected S:...");
        actions.push_back({parseNumber(text.substr(0, colon), what, 0.0, 3600.0), text.substr(colon + 1)});
    }
    return actions;
}

// A host that idles its editors less often than this looks frozen.
constexpr auto kIdleInterval = std::chrono::milliseconds(20);

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// What a host does when the plug-in asks it to refresh its display: it reads
// the current program and its name again, and shows them.
class DisplayRefresh {
public:
    // Starting from the current count leaves out requests made while the plug-in was loading.
    explicit DisplayRefresh(PluginHost& host) : host_(host), seen_(host.services().displayUpdates()) {}

    void poll() {
        const int asked = host_.services().displayUpdates();
        if (asked == seen_) return;
        // Stored before the calls below, so a request the plug-in makes while answering them is
        // noticed at the next poll. Several requests between two polls give a single line.
        seen_ = asked;
        const intptr_t program = host_.dispatch(vst::EffectOp::GetProgram);
        printLine("display: program " + std::to_string(program) + " " +
                  printable(host_.dispatchForText(vst::EffectOp::GetProgramName)));
    }

private:
    PluginHost& host_;
    int seen_;
};

}  // namespace

int runEditorCommand(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = parseArguments(arguments, kOptions);
    requirePositionalCount(parsed, 1, kUsage);

    PluginSetup setup;
    setup.sampleRate =
        static_cast<double>(parseInteger(parsed.value("--rate").value_or("44100"), "--rate", 1000, 768000));
    setup.blockSize = static_cast<int32_t>(parseInteger(parsed.value("--block").value_or("512"), "--block", 16, 8192));
    // Applies to each open, so --opens 3 with --seconds 2 idles for about 6 seconds in all.
    const double seconds = parseNumber(parsed.value("--seconds").value_or("1"), "--seconds", 0.0, 3600.0);
    const int opens = static_cast<int>(parseInteger(parsed.value("--opens").value_or("1"), "--opens", 1, 100));
    const std::optional<std::string> screenshot = parsed.value("--screenshot");
    std::vector<TimedAction> sets = parseTimed(parsed.values("--set-at"), "--set-at");
    std::vector<TimedAction> shots = parseTimed(parsed.values("--screenshot-at"), "--screenshot-at");
    // Parsed here only for its errors, so that a malformed assignment ends the run before the
    // plug-in is loaded rather than when its time comes.
    for (const TimedAction& set : sets) (void)parseAssignment(set.rest, "--set-at");
    const std::optional<std::string> ready = parsed.value("--ready");

    for (const char* needsCalls : {"--trace", "--call-thread"})
        if (parsed.has(needsCalls) && !parsed.has("--calls"))
            throw HostError(std::string(needsCalls) + " goes with --calls");
    // The presence of the option decides, not its value: --instances 1 also takes this path.
    if (parsed.has("--instances") || parsed.has("--calls")) {
        for (const char* single : {"--opens", "--screenshot", "--set-at", "--screenshot-at"})
            if (parsed.has(single)) throw HostError(std::string(single) + " goes with one instance and no --calls");
        MultiInstanceOptions options;
        options.plugin = parsed.positional[0];
        options.setup = setup;
        options.instances =
            static_cast<int>(parseInteger(parsed.value("--instances").value_or("1"), "--instances", 1, 8));
        options.seconds = seconds;
        options.process = parsed.has("--process");
        options.parallelAudio = parsed.has("--parallel-audio");
        options.installErrorHandler = !parsed.has("--no-error-handler");
        // Without --calls the seed in options is left as it was. The upper bound is the largest
        // uint32_t, so the cast loses nothing.
        if (const auto seed = parsed.value("--calls"))
            options.seed = static_cast<uint32_t>(parseInteger(*seed, "--calls", 0, 4294967295LL));
        options.trace = parsed.has("--trace");
        options.callThread = parsed.has("--call-thread");
        options.ready = ready;
        return runMultiInstanceSession(options);
    }
    if (parsed.has("--parallel-audio")) throw HostError("--parallel-audio goes with --instances or --calls");

    PluginHost host(parsed.positional[0], setup);
    if ((host.effect().flags & vst::EffectFlags::HasEditor) == 0) throw HostError("plug-in has no editor");

    // Connected only now, after the plug-in has loaded, as a host that makes
    // its windows lazily would: the harder case for a plug-in on a server
    // without a window manager.
    HostWindow window(!parsed.has("--no-error-handler"));
    host.services().setSizeWindowHandler([&window](int width, int height) { window.resize(width, height); });

    OpenEditor editor(host);
    DisplayRefresh display(host);

    // Declared after host and therefore destroyed before it, so the thread is joined while the
    // plug-in still exists, also when an exception leaves this function.
    std::unique_ptr<AudioThread> audio;
    if (parsed.has("--process")) {
        if (host.effect().processReplacing == nullptr) throw HostError("plug-in has no processReplacing function");
        // AudioThread needs a resumed host. It is given no chord interval here, so the opening
        // chord is held throughout.
        host.resume();
        audio = std::make_unique<AudioThread>(std::vector<PluginHost*>{&host});
    }

    for (int open = 1; open <= opens; ++open) {
        const std::string prefix = "open " + std::to_string(open) + ": ";

        vst::ERect* rect = nullptr;
        // The plug-in answers by pointing rect at a record of its own; starting from null shows
        // when it gave none.
        host.dispatch(vst::EffectOp::EditGetRect, 0, 0, &rect);
        if (rect == nullptr) throw HostError("plug-in gave no editor rectangle");
        const int width = rect->right - rect->left;
        const int height = rect->bottom - rect->top;
        printLine(prefix + "rect " + sizeText(width, height));

        // The window has to exist first, since the editor is opened inside its handle.
        window.show(width, height);
        editor.open(window.handle());

        int idles = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        // The test comes last, so even --seconds 0 gives the editor one idle.
        do {
            host.dispatch(vst::EffectOp::EditIdle);
            window.processEvents();
            display.poll();
            ++idles;
            if (open == 1) {
                const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // Another program may drive the mouse once the editor has painted.
                if (ready && idles == 10) writeTextFile(*ready, "ready\n", "--ready");
                // An action runs on the first pass at or after its time: one set for 0.50 with
                // passes at 0.49 and 0.51 runs at 0.51. The done flag keeps it from repeating. One
                // timed well beyond --seconds is not reached, because the loop has ended by then.
                for (TimedAction& set : sets)
                    if (!set.done && elapsed >= set.seconds) {
                        const ParameterAssignment assignment = parseAssignment(set.rest, "--set-at");
                        host.setParameter(assignment.index, assignment.value);
                        set.done = true;
                        printLine("set " + set.rest);
                    }
                for (TimedAction& shot : shots)
                    if (!shot.done && elapsed >= shot.seconds) {
                        const HostWindowSize size = window.saveScreenshot(shot.rest);
                        shot.done = true;
                        printLine("screenshot: " + shot.rest + " " + sizeText(size.width, size.height));
                    }
            }
            std::this_thread::sleep_for(kIdleInterval);
        } while (std::chrono::steady_clock::now() < end);

        // Both this size and the final screenshot are taken before close(), while the editor is
        // still in the window.
        const HostWindowSize child = window.childSize();
        printLine(prefix + "editor window " + sizeText(child.width, child.height) + " after " +
                  std::to_string(idles) + " idles");

        if (screenshot && open == 1) {
            const HostWindowSize shot = window.saveScreenshot(*screenshot);
            printLine("screenshot: " + *screenshot + " " + sizeText(shot.width, shot.height));
        }

        editor.close();
        // Lets the window handle the events that closing caused before the next open begins.
        window.processEvents();
        printLine(prefix + "closed");
    }

    if (audio) {
        // The thread must be joined before the counts are read, because it writes them without a
        // lock.
        audio->stop();
        printLine("audio: " + std::to_string(audio->blocks()) + " blocks, " + std::to_string(audio->nonFinite()) +
                  " non-finite samples");
    }
    for (const AutomationRecord& record : host.services().automations())
        printLine("automate " + std::to_string(record.index) + " " + formatFloat9(record.value));
    // Locals are destroyed in reverse order, window before host, so the handler that refers to
    // window is removed first.
    host.services().setSizeWindowHandler(nullptr);
    printLine("xErrors: " + std::to_string(HostWindow::errorCount()));
    return 0;
}
