#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ArpClock.h"
#include "MidiInBlock.h"
#include "arpeggiator/Arpeggiator.h"
#include "RelaxedAtomic.h"
#include "parameters/ParameterTables.h"
#include "synth/Synth.h"
#include "UserSettings.h"
#include "waves/WaveSet.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>

class LoadReport;
namespace ProgramDocument
{
struct ReadResult;
}

// Values sent to the engine, with a flag per entry that asks for the next
// audio block to send it again. A flag rather than a marker value: every float
// and int may be a legal stored value. Only the audio thread touches `sent`;
// the flags are raised from the host's and the editor's threads.
template <typename Value, int Size>
struct EngineSendCache
{
    std::array<Value, Size> sent {};
    std::array<std::atomic<bool>, Size> resend {};

    void markForResend (int index) noexcept { resend[(size_t) index].store (true, std::memory_order_release); }

    void markAllForResend() noexcept
    {
        for (auto& flag : resend)
            flag.store (true, std::memory_order_release);
    }

    // Lowers the flag when it was raised; a flag raised meanwhile is never lost.
    bool takeResend (int index) noexcept
    {
        auto& flag = resend[(size_t) index];
        return flag.load (std::memory_order_relaxed) && flag.exchange (false, std::memory_order_acquire);
    }
};

// The plug-in object the VST wrapper drives: one per instance. It owns the
// programs of the current bank and the arpeggio presets, and is the engine's
// host. Fields the editor reads and writes directly are public.
class VarnelAudioProcessor : public juce::AudioProcessor,
                             public DrevSynth::Host
{
public:
    static constexpr int kNumPrograms = 128;
    static constexpr int kNumArpeggios = 128;
    static constexpr int kNumWaveSlots = 3;

    // The value block of one program; a plain value type the editor's
    // randomizers copy and compare byte for byte. Parameters and attributes
    // and wave ids are written from the host's threads while the audio
    // thread reads them.
    struct ProgramValues
    {
        RelaxedAtomic<float> parameters[tulvo::kNumParameters];  // normalised host values
        RelaxedAtomic<int> attributes[tulvo::kNumAttributes];
        // 0 none, -1 a wave that cannot be had (no wave bank holds its path,
        // or it failed to load), 6 the editor's "<wave>" entry without a
        // file, 7 and up an entry of the wave registry.
        RelaxedAtomic<int> waveIds[kNumWaveSlots];
    };

    // The wave path a program document named for one oscillator, with the id
    // reading it left there (a registry id, or -1 when no bank holds it).
    // While the oscillator keeps that id the path is written back as it was
    // read, so a wave whose bank is missing today, or whose file failed to
    // load, is still named when the bank is back.
    struct WaveReference
    {
        juce::String path;
        int waveId = 0;
    };

    using WavePaths = std::array<juce::String, kNumWaveSlots>;

    struct ProgramRecord
    {
        ProgramValues values {};
        juce::String name;
        std::array<WaveReference, kNumWaveSlots> waveReferences;
        // Loaded only by loadProgramWaves and swapped under the callback
        // lock; they stay with the record when it stops being current.
        std::array<std::unique_ptr<tulvo::WaveSet>, kNumWaveSlots> waveSets;

        ProgramRecord() = default;
        ProgramRecord (ProgramRecord&&) = default;
        ProgramRecord& operator= (ProgramRecord&&) = default;

        // A copy is a snapshot of values, name and wave references. Wave sets
        // are not shared: the copy has none, and assigning keeps the target's
        // own, whose waveIndex tells the loader whether they still fit.
        ProgramRecord (const ProgramRecord& other)
            : values (other.values), name (other.name), waveReferences (other.waveReferences) {}
        ProgramRecord& operator= (const ProgramRecord& other)
        {
            values = other.values;
            name = other.name;
            waveReferences = other.waveReferences;
            return *this;
        }
    };

    struct ArpeggioSlot
    {
        juce::String name;
        RelaxedAtomic<float> parameters[tulvo::kNumParameters] {};  // only the "A " entries but "A Enabled" are used
    };

    VarnelAudioProcessor();
    ~VarnelAudioProcessor() override;

    //==========================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The index-based parameter interface: the host sees exactly the table's
    // 246 parameters, stored in the current program.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float value) override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    // What the host sees: the stored name, or the program's number ("001")
    // when it has none. Our own code reads `programs[i].name`.
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;

    // Bank chunk: `VarnelBank`; preset chunk: `VarnelState` (StateChunks.cpp).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    //==========================================================================
    // DrevSynth::Host
    std::string getText (int value) override;
    tulvo::Wave* getWave (int oscillator, int note) override;
    void notify (int parameterIndex) override;

    //==========================================================================
    // For the editor
    int getParameterInt (int index);
    void setParameterInt (int index, int value);
    juce::String getParameterValueText (int index, int value);
    int getAttribute (int index) const;
    void setAttribute (int index, int value);
    juce::String getCurrentProgramName() const;
    juce::String getCurrentProgramLabel() const;
    juce::String getCurrentArpeggioName() const;
    bool isCurrentBankLegacyFile() const;
    juce::String getStatusMessage() const;

    // The editor's size, theme and tooltip choice ("GUISize", "DarkTheme",
    // "Tooltips"), kept from one run to the next.
    juce::PropertiesFile& getUserSettings() noexcept { return settings->getUserSettings(); }

    // Loads the current program's waves whose sets are missing or were
    // loaded for another id. Failures show as wave id -1, and the status
    // names the waves that failed. Must not run on two threads at once.
    void loadProgramWaves();

    // Hosts call program changes, chunk saves and restores from whichever
    // thread they like, several at once. Every operation that loads, swaps
    // or reads whole programs, banks, names or waves holds this, so they run
    // one after another; the audio thread never takes it (it reads only
    // single values and, under the callback lock, the wave sets). Taken
    // before the callback lock, never while holding it.
    juce::CriticalSection programLock;

    // Resets a program's values to the table defaults and asks for every
    // value to be sent to the engine again.
    void setProgramDefaults (ProgramValues& values);

    //==========================================================================
    // Program documents and banks on disk

    // The program as a `VarnelProgram` element without a name; null for an
    // index outside 0..127.
    std::unique_ptr<juce::XmlElement> programToXml (int program) const;

    // Merges a `VarnelProgram` element into the values and sets the status
    // text; null gives the defaults, an element of another kind changes
    // nothing.
    void programFromXml (ProgramValues& values, const juce::XmlElement* xml);

    // Loads banks[index] into the 128 programs and selects program 0; the
    // current bank's index again does nothing.
    void loadBank (int index);

    // Reads the programs of a legacy bank document (its root) into the
    // records, names and values; per program whether its child had values.
    std::array<bool, kNumPrograms> readLegacyBank (const juce::XmlElement& root);

    // Reads the program's file of the current bank again into its values,
    // keeping its name; with no bank folder current nothing is read.
    void reloadProgram (int program);

    // Where the program is stored in the current bank folder; an empty File
    // when no bank folder is current (no bank at all, or a legacy file).
    juce::File getProgramFile (int program) const;

    // Writes the program with its name to getProgramFile; false when there is
    // nowhere to write or the write failed.
    bool storeProgram (int program);

    //==========================================================================
    // Arpeggio presets

    // The program's arpeggio pattern as a `VarnelArpeggio` element without a
    // name; null for an index outside 0..127.
    std::unique_ptr<juce::XmlElement> arpeggioToXml (int program) const;

    // The table defaults of the pattern into either target; both may be null.
    void setArpeggioDefaults (ProgramValues* values, ArpeggioSlot* slot);

    // Merges a `VarnelArpeggio` element into either target; null gives the
    // defaults, an element of another kind changes nothing.
    void arpeggioFromXml (ProgramValues* values, ArpeggioSlot* slot, const juce::XmlElement* xml);

    // Makes the slot current and copies its pattern into the current program;
    // "A Enabled" stays. Slots outside 0..127 are ignored.
    void selectArpeggio (int slot);

    // The file name of the current bank entry, "" when there is none.
    juce::String getCurrentBankFileName() const;

    // Read-outs of the engine for the editor (message thread).
    double getLimiterMeter();
    const std::atomic<float>* getMonitorValues() const;  // tulvo::kNumMonitorValues of them
    int getActiveVoiceCount() const;
    void setStatisticsEnabled (bool on);
    std::array<int, tulvo::kNumStatistics> readStatistics();
    bool takeVoiceStealFlag();
    int getArpeggiatorStep() const;

    static constexpr int kScratchFrames = tulvo::kMaxRenderFrames;

    //==========================================================================
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

    // Cross-thread mailboxes, taken by atomic exchange.
    std::atomic<int> pendingPitchWheel { 0 };    // -1 none, else 0..16383 from the editor
    std::atomic<int> pendingModWheel { 0 };      // -1 none, else 0..127 from the editor
    std::atomic<int> pendingAllSoundOff { 0 };   // 1 requested, 0 taken
    std::atomic<int> stateChanged { 0 };         // 1 after a chunk restore, taken by the editor
    std::atomic<int> pendingProgramChange { 0 }; // -1 none, else a MIDI program change

    // Written by the audio thread, shown by the editor.
    RelaxedAtomic<int> lastPitchWheel { 0 };
    RelaxedAtomic<int> lastModWheel { 0 };

    juce::Array<juce::File> banks;      // bank folders and legacy bank files, by file name
    juce::Array<juce::File> waveBanks;  // by file name
    juce::OwnedArray<juce::StringArray> waveNames;
    std::map<int, juce::String> waveIdToPath;
    std::map<juce::String, int> wavePathToId;  // keys lower-cased

    juce::Array<ProgramValues> waveRandomHistory;
    juce::Array<ProgramValues> toneRandomHistory;
    int waveRandomPosition = 0;
    int toneRandomPosition = 0;

    tulvo::SynthPointer synth;

    // The arpeggiator speaks MIDI, so it lives beside the engine rather than
    // inside it; its values arrive with the engine's.
    std::unique_ptr<tulvo::Arpeggiator> arpeggiator;

    EngineSendCache<int, tulvo::kNumAttributes> lastSentAttributes;
    EngineSendCache<float, tulvo::kNumParameters> lastSentParameters;

    // Changed under programLock; read without it by the audio thread and by
    // setParameter, which may run on any thread.
    RelaxedAtomic<int> currentProgram { 0 };
    RelaxedAtomic<int> currentBank { -1 };
    RelaxedAtomic<int> currentArpeggio { 0 };

    ArpTickClock arpTicks;
    SongPositionRestarts arpRestarts;
    bool songPositionKnown = false;  // the host gave a musical position or a time this block
    bool arpWasOn = false;
    RelaxedAtomic<bool> arpLock { false };  // toggled by the editor
    // The arpeggiator's step as the last block left it, -1 while it is off;
    // the audio thread posts it so the editor never reads the pattern itself.
    RelaxedAtomic<int> shownArpStep { -1 };

    std::map<int, float> savedArpValues;

    std::array<ProgramRecord, kNumPrograms> programs;
    std::array<ArpeggioSlot, kNumArpeggios> arpeggios;

    // What the last load or restore could not take: missing waves, refused
    // program files, a bank that could not be converted; "" when all went in.
    juce::String statusMessage;

private:
    juce::SharedResourcePointer<UserSettings> settings;

    // Wave ids of the current program that its archive did not hold at the
    // last try, per oscillator (0: none). Asking again would reopen the
    // archive at every editor refresh; a program change tries them anew.
    std::array<int, kNumWaveSlots> unfoundWaveIds {};
    int unfoundWaveProgram = -1;

    void loadProgramWaves (LoadReport& report);
    bool loadBankInto (int index, LoadReport& report);
    void readBankFolder (const juce::File& bank, LoadReport& report);
    void importLegacyBank (int index, LoadReport& report);
    void readLegacyProgram (int program, const juce::XmlElement& preset);
    bool writeProgramFile (int program, const juce::File& file) const;
    bool writeConvertedBank (const juce::File& folder, const std::array<bool, kNumPrograms>& converted) const;

    // The paths programToXml writes for the program's oscillators.
    WavePaths wavePathsOf (int program) const;

    // The record whose values these are, or null for a block of its own.
    ProgramRecord* recordHolding (const ProgramValues& values);

    // How a program element treats the oscillators its `Waves` names no
    // path for: program files and pasted text merge (the wave stays), a
    // chunk's programs are the whole saved state (no wave).
    enum class WavesNotNamed { keepTheirWave, meanNone };

    // programFromXml's reading of an element, which also keeps the wave
    // paths read in the record the values belong to.
    ProgramDocument::ReadResult readProgramElement (ProgramValues& values, const juce::XmlElement& xml,
                                                    WavesNotNamed wavesNotNamed);

    void loadArpeggioSlots();

    // The arpeggio lock's three steps, shared by program and bank changes.
    std::map<int, float> lockedArpValuesOf (int program) const;
    void giveBackSavedArpValues();
    void carryArpValuesInto (int program, const std::map<int, float>& carried);

    // The values the program owns: the current one's own arpeggio pattern
    // while it plays one the lock carried in.
    ProgramValues ownValuesOf (int program) const;
    bool restoreChunkProgram (int program, const juce::XmlElement& element, LoadReport& report);
    bool restoreCurrentProgram (const juce::XmlElement& element, LoadReport& report);

    // Selects the program a chunk names, as it was saved: no lock carries a
    // pattern over it; a pattern the chunk says was carried into it plays,
    // and the program's own comes back when it is left.
    void selectRestoredProgram (int program, const std::map<int, float>& carried);

    int findBankForChunk (const juce::String& name) const;
    void restoreBankChunk (const juce::XmlElement& root, LoadReport& report);
    void restoreStateChunkAsBank (const juce::XmlElement& root, LoadReport& report);

    void readTransport();
    // Returns how many of its messages it put ahead of the host's.
    int postEditorRequests (juce::MidiBuffer& midi);
    void pushChangedValues();
    void updateEngineClock();
    void applyMidiEvent (const juce::MidiMessageMetadata& event);
    void routeToArpeggiator (int parameter, int value);
    // ownEventsFirst: how many messages at the front of midi the callback
    // made itself rather than the host.
    void runArpeggiator (juce::MidiBuffer& midi, int frames, int ownEventsFirst);

    juce::MidiBuffer arpOutput, arpScratch, editorRequestScratch;
    MidiInBlock hostMidi;

    std::array<float, 2 * kScratchFrames> renderScratch {};

    // A program's 1-based number in three digits, as lists show it.
    static juce::String numberText (int program) { return juce::String (program + 1).paddedLeft ('0', 3); }

    static bool isParameterIndex (int index) noexcept { return index >= 0 && index < tulvo::kNumParameters; }
    static bool isProgramIndex (int index) noexcept { return index >= 0 && index < kNumPrograms; }
    static bool isAttributeIndex (int index) noexcept { return index >= 0 && index < tulvo::kNumAttributes; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelAudioProcessor)
};
