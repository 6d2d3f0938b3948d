/*
 * Loads several instances of one plug-in into the process, opens their editors side by side and
 * keeps them running together for a set time. One loop on the host's thread idles the editors,
 * handles window events and opens or closes editors. Audio threads can process the instances
 * meanwhile, and a seeded sequence can make one host call per round, either in that loop or on a
 * thread of its own. The setup order matters: all instances load first, then windows and handlers
 * are made, then audio starts, then editors open. Shutdown stops the calls, closes the editors,
 * stops the audio and prints the totals.
 */
#include "multi_instance_session.h"

#include "audio_thread.h"
#include "file_io.h"
#include "host_call_sequence.h"
#include "host_error.h"
#include "host_window.h"
#include "open_editor.h"
#include "text_format.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Paces both the host's loop and the call thread, so each makes at most about 50 rounds a second.
constexpr auto kIdleInterval = std::chrono::milliseconds(20);
// An editor the sequence closed opens again after this many idle rounds at
// the latest, so that both stay open most of the time.
constexpr int kRoundsClosed = 10;
// The audio thread changes its chord this often, in blocks.
constexpr int kChordChangeBlocks = 40;
// Room between the windows, which stand side by side from the left edge.
constexpr int kWindowGap = 8;

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Only the plug-in is loaded on construction; run makes the window and the editor later. The
// atomic member makes the type immovable, so instances are held through pointers.
struct Instance {
    Instance(const std::string& path, const PluginSetup& setup) : host(std::make_unique<PluginHost>(path, setup)) {}

    // Declared in this order so that the editor closes before its window
    // goes, and the window before the plug-in.
    std::unique_ptr<PluginHost> host;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<OpenEditor> editor;
    // Left edge of the window, from which the next instance works out its own.
    int x = 0;
    // Rounds of the host's loop that found the editor closed; openEditor sets it back to 0.
    int closedRounds = 0;
    // Numbers the new names, so that no two renames of one instance use the same text.
    int renames = 0;
    std::atomic<bool> toggleRequested{false};  // by the call thread, for the editors' thread
};

// Makes one call every idle interval on a thread of its own until stopped;
// an error there ends the session as one on the host's thread would.
class CallThread {
public:
    CallThread() = default;
    // Destroying a thread that is still joinable would end the process, so this also covers an
    // exception that leaves run.
    ~CallThread() { join(); }
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    void start(std::function<void()> call) {
        thread_ = std::thread([this, call = std::move(call)] {
            try {
                // The flag is looked at only between calls, so stopping waits for the current call
                // and the sleep after it.
                while (running_) {
                    call();
                    std::this_thread::sleep_for(kIdleInterval);
                }
            } catch (const std::exception& error) {
                // The text is stored before the flag is set; whoever sees failed_ as true can
                // therefore read error_ without a lock.
                error_ = error.what();
                failed_ = true;
            }
        });
    }

    // Stays true after a failure until the thread is joined, so the host's loop does not take over
    // the calls.
    bool started() const { return thread_.joinable(); }
    bool failed() const { return failed_; }

    // Rethrows on the host's thread what ended the calls.
    void stop() {
        // Joined before the flag is tested, because the last call may still fail while this waits.
        join();
        if (failed_) throw HostError(error_);
    }

private:
    void join() {
        running_ = false;
        // Runs twice after a stop, the second time from the destructor, when the thread is no
        // longer joinable.
        if (thread_.joinable()) thread_.join();
    }

    std::atomic<bool> running_{true};
    std::atomic<bool> failed_{false};
    std::string error_;
    std::thread thread_;
};

// Plain counters suffice for the calls and checks: one thread makes all the calls, and run reads
// the totals after that thread has been joined.
struct Tally {
    int64_t calls = 0;
    // Indexed by the value of HostCallKind. The report in run gives the six slots fixed labels, so
    // the order of the kinds must match it.
    std::array<int64_t, 6> byKind{};
    int64_t checks = 0;
    int64_t mismatches = 0;
    std::atomic<int64_t> displayUpdates{0};  // counted on whichever thread the plug-in calls from
};

class Session {
public:
    Session(const MultiInstanceOptions& options) : options_(options) {
        // All instances are loaded before the first is checked for an editor, so they exist side
        // by side from the start.
        for (int i = 0; i < options.instances; ++i)
            instances_.push_back(std::make_unique<Instance>(options.plugin, options.setup));
        for (auto& instance : instances_)
            if ((instance->host->effect().flags & vst::EffectFlags::HasEditor) == 0)
                throw HostError("plug-in has no editor");
    }

    int run();

private:
    void openEditor(size_t which, bool first);
    void perform(const HostCall& call);
    void toggleEditor(size_t which);
    void takeNextCall(HostCallSequence& sequence);
    void expect(bool condition, const std::string& what);
    std::string programName(PluginHost& host);

    // A reference, so the caller's options must outlive the session.
    const MultiInstanceOptions& options_;
    std::vector<std::unique_ptr<Instance>> instances_;
    Tally tally_;
};

// Asks for the size, then shows the window, then opens the editor in it; the window has no usable
// handle before show. Serves the first opening as well as each later one.
void Session::openEditor(size_t which, bool first) {
    Instance& instance = *instances_[which];
    vst::ERect* rect = nullptr;
    // The plug-in stores a pointer to a rectangle of its own here. It stays null if the plug-in
    // stores nothing.
    instance.host->dispatch(vst::EffectOp::EditGetRect, 0, 0, &rect);
    if (rect == nullptr) throw HostError("plug-in gave no editor rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (first) {
        printLine("instance " + std::to_string(which + 1) + ": rect " + sizeText(width, height));
        // Needs the instance before it to be placed already, so the first openings go in index
        // order. Three editors 400 wide start at 0, 408 and 816.
        instance.x = which == 0 ? 0 : instances_[which - 1]->x + width + kWindowGap;
        instance.window->moveTo(instance.x, 0);
    }
    instance.window->show(width, height);
    instance.editor->open(instance.window->handle());
    instance.closedRounds = 0;
}

// A mismatch is counted and reported, but the session goes on and its exit status stays the same.
void Session::expect(bool condition, const std::string& what) {
    ++tally_.checks;
    if (condition) return;
    ++tally_.mismatches;
    std::fflush(stdout);
    std::fprintf(stderr, "vsthost: mismatch: %s\n", what.c_str());
}

std::string Session::programName(PluginHost& host) {
    return host.dispatchForText(vst::EffectOp::GetProgramName);
}

// Runs on the call thread if there is one, else on the host's thread. Replies are compared only
// after choosing or renaming a program; the other calls discard what they read.
void Session::perform(const HostCall& call) {
    Instance& instance = *instances_[static_cast<size_t>(call.instance)];
    PluginHost& host = *instance.host;
    const std::string who = "instance " + std::to_string(call.instance + 1);
    const int32_t programs = host.effect().numPrograms;
    const int32_t parameters = host.effect().numParams;
    switch (call.kind) {
        case HostCallKind::Program: {
            host.dispatch(vst::EffectOp::SetProgram, 0, call.index);
            // Reads the program back from the plug-in rather than assuming that the change took
            // effect.
            const intptr_t now = host.dispatch(vst::EffectOp::GetProgram);
            expect(now == call.index, who + " is at program " + std::to_string(now) + " after choosing " +
                                          std::to_string(call.index));
            // What a host's controls then show: the name and every value.
            (void)programName(host);
            for (int32_t p = 0; p < parameters; ++p) (void)host.getParameter(p);
            break;
        }
        case HostCallKind::ListPrograms:
            for (int32_t p = 0; p < programs; ++p)
                (void)host.dispatchForText(vst::EffectOp::GetProgramNameIndexed, p, -1);
            break;
        case HostCallKind::Rename: {
            // The second instance's fifth rename gives "i2 n5". A name left from an earlier
            // rename, or from another instance, therefore cannot pass the check.
            const std::string name = "i" + std::to_string(call.instance + 1) + " n" + std::to_string(++instance.renames);
            std::array<char, 256> text{};
            // Copies at most 255 characters into the zeroed array, so the text stays terminated.
            name.copy(text.data(), text.size() - 1);
            host.dispatch(vst::EffectOp::SetProgramName, 0, 0, text.data());
            const auto current = static_cast<int32_t>(host.dispatch(vst::EffectOp::GetProgram));
            // The name was set on the current program and is read back through the indexed list,
            // so the check covers that both show the same name.
            const std::string listed = host.dispatchForText(vst::EffectOp::GetProgramNameIndexed, current, -1);
            expect(listed == name, who + " lists program " + std::to_string(current) + " as '" + printable(listed) +
                                       "' after renaming it '" + name + "'");
            break;
        }
        case HostCallKind::CopyChunk: {
            const ChunkKind kind = call.preset ? ChunkKind::Preset : ChunkKind::Bank;
            // The chunk is read from the source instance and loaded into this one, with the same
            // kind on both sides.
            const std::vector<unsigned char> chunk =
                instances_[static_cast<size_t>(call.source)]->host->getChunk(kind);
            // What effSetChunk returns says nothing: VST 2.4 gives it no meaning.
            (void)host.setChunk(kind, chunk);
            break;
        }
        case HostCallKind::Parameter:
            host.setParameter(call.index, call.value);
            (void)host.getParameter(call.index);
            (void)host.dispatchForText(vst::EffectOp::GetParamDisplay, call.index);
            break;
        case HostCallKind::ToggleEditor:
            // The call thread must not touch an editor, so it only raises a flag for the loop in
            // run. Two requests raised before the loop looks count as one toggle.
            if (options_.callThread)
                instance.toggleRequested = true;
            else
                toggleEditor(static_cast<size_t>(call.instance));
            break;
    }
}

void Session::toggleEditor(size_t which) {
    Instance& instance = *instances_[which];
    if (instance.editor->isOpen()) {
        instance.editor->close();
        // Handles the window events that closing left behind.
        instance.window->processEvents();
    } else {
        openEditor(which, false);
    }
}

void Session::takeNextCall(HostCallSequence& sequence) {
    const HostCall call = sequence.next();
    // Counted before the call is made, so the trace numbers start at 1 and the trace line comes
    // before whatever the call prints.
    ++tally_.calls;
    ++tally_.byKind[static_cast<size_t>(call.kind)];
    if (options_.trace) printLine("call " + std::to_string(tally_.calls) + ": " + describe(call));
    perform(call);
}

int Session::run() {
    // Connected only now, after every instance has loaded, as the editor
    // command does.
    for (auto& instance : instances_) {
        instance->window = std::make_unique<HostWindow>(options_.installErrorHandler);
        instance->editor = std::make_unique<OpenEditor>(*instance->host);
        // The handlers outlive this pass of the loop, so they capture plain pointers by value, not
        // the loop's reference. Until the first show the window ignores a resize.
        HostWindow* window = instance->window.get();
        instance->host->services().setSizeWindowHandler(
            [window](int width, int height) { window->resize(width, height); });
        // A host's preset list, read again at once when the plug-in says its
        // programs changed.
        PluginHost* host = instance->host.get();
        instance->host->services().setUpdateDisplayHandler([this, host] {
            ++tally_.displayUpdates;
            (void)host->dispatch(vst::EffectOp::GetProgram);
            (void)programName(*host);
            for (int32_t p = 0; p < host->effect().numPrograms; ++p)
                (void)host->dispatchForText(vst::EffectOp::GetProgramNameIndexed, p, -1);
        });
    }

    std::vector<PluginHost*> hosts;
    for (auto& instance : instances_) hosts.push_back(instance->host.get());
    // Local to run, so the threads are gone before the instances whose hosts they use.
    std::vector<std::unique_ptr<AudioThread>> audio;
    if (options_.process) {
        // All instances are checked before any is resumed, and all are resumed before the first
        // audio thread is made.
        for (PluginHost* host : hosts)
            if (host->effect().processReplacing == nullptr)
                throw HostError("plug-in has no processReplacing function");
        for (PluginHost* host : hosts) host->resume();
        const uint32_t seed = options_.seed.value_or(0);
        // In parallel each instance gets a thread with its own seed: from 7, three instances use
        // 7, 8 and 9. Otherwise one thread serves all hosts in turn.
        if (options_.parallelAudio) {
            for (size_t i = 0; i < hosts.size(); ++i)
                audio.push_back(std::make_unique<AudioThread>(std::vector<PluginHost*>{hosts[i]}, kChordChangeBlocks,
                                                              seed + static_cast<uint32_t>(i)));
        } else {
            audio.push_back(std::make_unique<AudioThread>(hosts, kChordChangeBlocks, seed));
        }
    }

    // The audio threads exist by now, so even the first opening happens with processing set up.
    for (size_t i = 0; i < instances_.size(); ++i) openEditor(i, true);

    std::unique_ptr<HostCallSequence> sequence;
    if (options_.seed) {
        // All instances come from the same plug-in file, so the first one's counts serve for the
        // whole sequence.
        const vst::AEffect& effect = instances_.front()->host->effect();
        sequence = std::make_unique<HostCallSequence>(*options_.seed, static_cast<int>(instances_.size()),
                                                      effect.numPrograms, effect.numParams);
    }

    int64_t rounds = 0;
    // The time starts after the editors have opened. The loop tests it at the end, so even 0
    // seconds gives one round.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.seconds);
    // Declared after the sequence so that it is destroyed first: the thread is joined before the
    // sequence it uses goes away.
    CallThread callThread;
    if (sequence && options_.callThread)
        callThread.start([this, &sequence] { takeNextCall(*sequence); });
    do {
        for (auto& instance : instances_) {
            // Only open editors are idled, but the events of windows with a closed editor are
            // still handled.
            if (instance->editor->isOpen()) instance->host->dispatch(vst::EffectOp::EditIdle);
            instance->window->processEvents();
        }
        ++rounds;
        // Equality makes this happen once, after at least nine sleeps of 20 ms. A session that
        // ends sooner writes no file.
        if (options_.ready && rounds == 10) writeTextFile(*options_.ready, "ready\n", "--ready");

        // Counts only while an editor is closed: ten rounds leave it closed, and the eleventh
        // brings the count to 11 and opens it, unless a toggle did so before.
        for (size_t i = 0; i < instances_.size(); ++i)
            if (!instances_[i]->editor->isOpen() && ++instances_[i]->closedRounds > kRoundsClosed)
                openEditor(i, false);

        if (sequence && !callThread.started()) takeNextCall(*sequence);
        // Editors open and close on this thread alone, whoever asked.
        for (size_t i = 0; i < instances_.size(); ++i)
            if (instances_[i]->toggleRequested.exchange(false)) toggleEditor(i);
        std::this_thread::sleep_for(kIdleInterval);
    } while (std::chrono::steady_clock::now() < end && !callThread.failed());
    // Comes before the editors close and the totals are read, so no call can still be running.
    // Throws if a call had failed.
    callThread.stop();

    for (size_t i = 0; i < instances_.size(); ++i) {
        Instance& instance = *instances_[i];
        const std::string prefix = "instance " + std::to_string(i + 1) + ": ";
        if (instance.editor->isOpen()) {
            // Measured before the close, while the editor's window is still a child of the host's.
            const HostWindowSize child = instance.window->childSize();
            printLine(prefix + "editor window " + sizeText(child.width, child.height));
        }
        instance.editor->close();
        instance.window->processEvents();
        printLine(prefix + "closed");
    }
    printLine("rounds: " + std::to_string(rounds));

    if (!audio.empty()) {
        int64_t blocks = 0, nonFinite = 0;
        // The editors have closed with the audio still running. Each thread is stopped before its
        // counts are read, so they no longer change.
        for (auto& thread : audio) {
            thread->stop();
            blocks = blocks == 0 ? thread->blocks() : std::min(blocks, thread->blocks());
            nonFinite += thread->nonFinite();
        }
        printLine("audio: " + std::to_string(blocks) + " blocks, " + std::to_string(nonFinite) +
                  " non-finite samples");
    }
    if (sequence) {
        // Slots 0 to 5, in the order of the cases in perform.
        const auto& k = tally_.byKind;
        printLine("calls: " + std::to_string(tally_.calls) + " (programs " + std::to_string(k[0]) + ", lists " +
                  std::to_string(k[1]) + ", renames " + std::to_string(k[2]) + ", chunks " + std::to_string(k[3]) +
                  ", parameters " + std::to_string(k[4]) + ", editor toggles " + std::to_string(k[5]) + ")");
        printLine("checks: " + std::to_string(tally_.checks) + ", mismatches: " + std::to_string(tally_.mismatches));
    }
    printLine("display updates: " + std::to_string(tally_.displayUpdates.load()));
    // The handlers point to the windows and to this session. A window is destroyed before its
    // plug-in, so a request made during unloading would otherwise reach one that is gone.
    for (auto& instance : instances_) {
        instance->host->services().setSizeWindowHandler(nullptr);
        instance->host->services().setUpdateDisplayHandler(nullptr);
    }
    // Covers the whole process, including errors on connections the plug-in opened itself.
    printLine("xErrors: " + std::to_string(HostWindow::errorCount()));
    return 0;
}

}  // namespace

int runMultiInstanceSession(const MultiInstanceOptions& options) {
    Session session(options);
    return session.run();
}
