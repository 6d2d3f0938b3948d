/*
 * Drives the host callback with opcodes as a plug-in would, then reads the results from its return
 * value or from the HostServices object. Calls find that object through the user pointer set by
 * attach, or through a LoadingScope while no effect is attached yet. Requests that concern no
 * instance are made with a null effect. Transport and block start have to be set before time or
 * MIDI calls, because those report positions in absolute frames.
 */
#include "host_services.h"
#include "vst_event_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

namespace {

// Turns the typed opcode into the raw integer the callback takes and zeroes the arguments a test
// leaves out, so each test names just the ones that matter to it.
intptr_t call(vst::AEffect* effect, vst::HostOp op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f) {
    return HostServices::callback(effect, static_cast<int32_t>(op), index, value, ptr, opt);
}

struct AnswerCase {
    // A plain integer instead of a HostOp, so the table can also hold arbitrary numbers such as -1
    // and 9999.
    int32_t opcode;
    intptr_t expected;
};
// Test listings show the parameter; without these they would show raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << "opcode " << c.opcode;
}

class AnswerWithoutAnyInstance : public ::testing::TestWithParam<AnswerCase> {};

// JUCE asks for the version before the AEffect exists: the host must answer
// from a null effect pointer, and without dereferencing it.
TEST_P(AnswerWithoutAnyInstance, NeedsNoEffect) {
    EXPECT_EQ(HostServices::callback(nullptr, GetParam().opcode, 0, 0, nullptr, 0.0f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Opcodes, AnswerWithoutAnyInstance,
                         ::testing::Values(AnswerCase{1, 2400},  // Version
                                           AnswerCase{6, 1},     // WantMidi
                                           AnswerCase{7, 0},     // GetTime: no instance, no time
                                           AnswerCase{8, 0},     // ProcessEvents: nowhere to capture
                                           AnswerCase{13, 1},    // IOChanged
                                           AnswerCase{15, 1},    // SizeWindow
                                           AnswerCase{23, 1},    // process level: not in processing
                                           AnswerCase{42, 1},    // UpdateDisplay
                                           AnswerCase{43, 1},    // BeginEdit
                                           AnswerCase{44, 1},    // EndEdit
                                           AnswerCase{0, 0},     // Automate
                                           AnswerCase{16, 0},    // anything else
                                           AnswerCase{-1, 0}, AnswerCase{9999, 0}));

struct CanDoCase {
    // Null means the call carries no string at all, so both the printer and the test check for it
    // before using the text.
    const char* feature;
    intptr_t expected;
};
void PrintTo(const CanDoCase& c, std::ostream* out) {
    *out << (c.feature != nullptr ? c.feature : "(null)");
}

class HostCanDo : public ::testing::TestWithParam<CanDoCase> {};

TEST_P(HostCanDo, AnswersExactlyTheAdvertisedFeatures) {
    // The callback takes a non-const pointer, so the feature name is copied into writable memory.
    // The names in the table fit in 64 bytes; snprintf would cut a longer one short and the test
    // would then ask about a different feature.
    char buffer[64] = {};
    void* ptr = nullptr;
    if (GetParam().feature != nullptr) {
        std::snprintf(buffer, sizeof buffer, "%s", GetParam().feature);
        ptr = buffer;
    }
    EXPECT_EQ(call(nullptr, vst::HostOp::CanDo, 0, 0, ptr), GetParam().expected);
}

// The near misses pin down the comparison: other letter case or one extra trailing letter must be
// refused, so neither a case-insensitive nor a prefix match would pass.
INSTANTIATE_TEST_SUITE_P(Features, HostCanDo,
                         ::testing::Values(CanDoCase{"sendVstEvents", 1}, CanDoCase{"sendVstMidiEvent", 1},
                                           CanDoCase{"receiveVstEvents", 1}, CanDoCase{"receiveVstMidiEvent", 1},
                                           CanDoCase{"sendVstTimeInfo", 1}, CanDoCase{"sizeWindow", 1},
                                           CanDoCase{"sendvstevents", 0}, CanDoCase{"sendVstEventsX", 0},
                                           CanDoCase{"offline", 0}, CanDoCase{"", 0}, CanDoCase{nullptr, 0}));

TEST(HostServices, RoutesByTheUserPointer) {
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);
    EXPECT_EQ(effect.user, &services);

    call(&effect, vst::HostOp::Automate, 1, 0, nullptr, 0.75f);
    call(&effect, vst::HostOp::Automate, 0, 0, nullptr, 0.25f);
    const std::vector<AutomationRecord> records = services.automations();
    ASSERT_EQ(records.size(), 2u);
    // Records keep the order of the calls, not of the parameters: index 1 was sent first.
    EXPECT_EQ(records[0].index, 1);
    EXPECT_FLOAT_EQ(records[0].value, 0.75f);
    EXPECT_EQ(records[1].index, 0);
}

TEST(HostServices, CountsTheDisplayUpdatesItIsAskedFor) {
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);
    EXPECT_EQ(services.displayUpdates(), 0);

    EXPECT_EQ(call(&effect, vst::HostOp::UpdateDisplay), 1);
    EXPECT_EQ(call(&effect, vst::HostOp::UpdateDisplay), 1);
    // IOChanged is acknowledged like UpdateDisplay but must not be counted, so the total stays at
    // 2.
    call(&effect, vst::HostOp::IOChanged);
    EXPECT_EQ(services.displayUpdates(), 2);
}

TEST(HostServices, CallsDuringLoadingReachTheInstanceBeingLoaded) {
    HostServices services;
    vst::AEffect notYetAttached{};
    {
        // While this scope lives, calls with an effect whose user pointer is still null, or with
        // no effect, go to services. After the closing brace the same call has no target, so index
        // 5 is not recorded and the count stays at 2.
        HostServices::LoadingScope loading(services);
        call(&notYetAttached, vst::HostOp::Automate, 3, 0, nullptr, 0.5f);
        call(nullptr, vst::HostOp::Automate, 4, 0, nullptr, 0.5f);
        // Without an instance GetTime answers 0, so a nonzero answer shows that the scope supplied
        // one.
        EXPECT_NE(call(nullptr, vst::HostOp::GetTime), 0);
    }
    call(&notYetAttached, vst::HostOp::Automate, 5, 0, nullptr, 0.5f);
    EXPECT_EQ(services.automations().size(), 2u);
}

struct TimeCase {
    double sampleRate;
    double tempo;
    bool playing;
    int64_t blockStart;
    // Position in quarter notes: blockStart / sampleRate * tempo / 60. For example, frame 48000 at
    // 48000 Hz is one second, which at 90 BPM gives 1.5.
    double expectedPpq;
};
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.sampleRate << " Hz " << c.tempo << " BPM " << (c.playing ? "playing" : "stopped") << " @" << c.blockStart;
}

class HostTimeInfo : public ::testing::TestWithParam<TimeCase> {};

TEST_P(HostTimeInfo, DescribesTheCurrentBlock) {
    const TimeCase& c = GetParam();
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);
    services.setTransport({c.sampleRate, c.tempo, c.playing});
    services.setBlockStart(c.blockStart);

    // The callback returns the address of the time record as an integer, so it is cast back and
    // checked for null before any field is read.
    const auto* time = reinterpret_cast<const vst::VstTimeInfo*>(call(&effect, vst::HostOp::GetTime));
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->samplePos, static_cast<double>(c.blockStart));
    EXPECT_DOUBLE_EQ(time->sampleRate, c.sampleRate);
    EXPECT_DOUBLE_EQ(time->tempo, c.tempo);
    EXPECT_DOUBLE_EQ(time->ppqPos, c.expectedPpq);
    EXPECT_EQ(time->timeSigNumerator, 4);
    EXPECT_EQ(time->timeSigDenominator, 4);
    // The flags are compared as a whole, so an unexpected extra bit fails as well. A stopped
    // transport loses the playing flag but still reports tempo, position and time signature as
    // valid.
    const int32_t always =
        vst::TimeInfoFlags::TempoValid | vst::TimeInfoFlags::PpqPosValid | vst::TimeInfoFlags::TimeSigValid;
    EXPECT_EQ(time->flags, always | (c.playing ? vst::TimeInfoFlags::TransportPlaying : 0));
}

TEST(HostTimeInfo, StartsAtTheGivenSongPosition) {
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);
    // The fourth value is the song position at which frame 0 starts. Block start 24000 is added to
    // it, giving 96000 + 24000 = 120000 samples, or 2.5 seconds, which is 5 quarter notes at 120
    // BPM.
    services.setTransport({48000, 120, true, 96000});
    services.setBlockStart(24000);
    const auto* time = reinterpret_cast<const vst::VstTimeInfo*>(call(&effect, vst::HostOp::GetTime));
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->samplePos, 120000.0);
    EXPECT_DOUBLE_EQ(time->ppqPos, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Transport, HostTimeInfo,
                         ::testing::Values(TimeCase{44100, 120, true, 0, 0.0}, TimeCase{48000, 90, true, 48000, 1.5},
                                           TimeCase{44100, 120, false, 22050, 1.0},
                                           TimeCase{96000, 60, true, 96000 * 10, 10.0}));

TEST(HostServices, ProcessLevelIsRealtimeOnlyOnTheProcessingThread) {
    EXPECT_EQ(call(nullptr, vst::HostOp::GetCurrentProcessLevel), vst::kProcessLevelUser);
    {
        // The realtime level lasts as long as this object and applies to the thread that created
        // it; leaving the block brings back the user level.
        HostServices::ProcessingScope processing;
        EXPECT_EQ(call(nullptr, vst::HostOp::GetCurrentProcessLevel), vst::kProcessLevelRealtime);
        intptr_t otherThread = 0;
        // Asks from a second thread while the scope is still alive on this one, so a process-wide
        // flag would fail. Joining completes the write to otherThread before it is read, and
        // destroying a thread that is still joinable would terminate the program.
        std::thread([&otherThread] { otherThread = call(nullptr, vst::HostOp::GetCurrentProcessLevel); }).join();
        EXPECT_EQ(otherThread, vst::kProcessLevelUser);
    }
    EXPECT_EQ(call(nullptr, vst::HostOp::GetCurrentProcessLevel), vst::kProcessLevelUser);
}

TEST(HostServices, CapturesOutgoingMidiAtAbsoluteFrames) {
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);

    VstEventList list;
    list.addMidi(makeMidiMessage(0x90, 60, 100), 0);
    list.addMidi(makeMidiMessage(0x80, 60, 0), 5);
    // The block start must be set before the events arrive, since it is added to each event's
    // offset: 1000 + 5 = 1005 here, and 1512 + 5 = 1517 when the same list is sent again.
    services.setBlockStart(1000);
    call(&effect, vst::HostOp::ProcessEvents, 0, 0, list.get());
    services.setBlockStart(1512);
    call(&effect, vst::HostOp::ProcessEvents, 0, 0, list.get());
    // A null record adds nothing, so two sends of two events leave four captured.
    call(&effect, vst::HostOp::ProcessEvents, 0, 0, nullptr);

    const std::vector<CapturedMidiEvent> captured = services.midiOut();
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0].frame, 1000);
    EXPECT_EQ(captured[1].frame, 1005);
    EXPECT_EQ(captured[1].message.status(), 0x80);
    EXPECT_EQ(captured[3].frame, 1517);
}

}  // namespace

namespace {

// audioMasterSizeWindow carries the width in index and the height in value.
TEST(HostServices, SizeWindowReachesItsHandler) {
    HostServices services;
    vst::AEffect effect{};
    services.attach(&effect);
    EXPECT_EQ(call(&effect, vst::HostOp::SizeWindow, 2048, 1440), 1);  // acknowledged without a handler

    int width = 0, height = 0;
    services.setSizeWindowHandler([&](int w, int h) {
        width = w;
        height = h;
    });
    EXPECT_EQ(call(&effect, vst::HostOp::SizeWindow, 1536, 1080), 1);
    EXPECT_EQ(width, 1536);
    EXPECT_EQ(height, 1080);

    // A null handler removes the previous one. The request is still acknowledged with 1, but width
    // keeps 1536 instead of becoming 768.
    services.setSizeWindowHandler(nullptr);
    EXPECT_EQ(call(&effect, vst::HostOp::SizeWindow, 768, 540), 1);
    EXPECT_EQ(width, 1536);
}

}  // namespace
