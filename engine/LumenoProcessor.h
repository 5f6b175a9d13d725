#pragma once

#include <JuceHeader.h>

#include "HeldKeys.h"
#include "LiveSettings.h"
#include "LiveTransposition.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class PageKeeper;

/** One note as the processor plays it, read from the page's UI-state document. */
struct PatternNote
{
    int pitch = 0;              // MIDI note number, clamped only when MIDI bytes are made
    double startBeat = 0.0;     // quarter notes from the pattern's start
    double durationBeats = 0.0; // quarter notes
    int velocity = 0;           // clamped to 1..127 only when MIDI bytes are made
};

/**
    The plug-in's processor. It keeps the page's UI-state document as opaque text,
    derives an immutable Arrangement (the layers that sound, each a Pattern on a MIDI
    channel of its own) and the MIDI-out switch from it, and loops every layer as MIDI
    locked to the host's beat position.

    Threads: the message thread (setUiState/getUiState through the editor), the host's
    state thread (get/setStateInformation) and the audio thread (processBlock). The
    audio thread takes only patternLock, for one shared-pointer copy per block.
*/
class LumenoProcessor : public juce::AudioProcessor
{
public:
    /**
        One layer being played. Built whole on the thread that calls setUiState and
        never changed afterwards, so the audio thread may read it without locking.
    */
    struct Pattern
    {
        std::vector<PatternNote> notes;  // cleaned as the page cleans them (NoteCleaning), then swung
        double lengthInBeats = 16.0;     // loop length: bars * 4, bars being 2, 4, 8 or 16
        int channel = 1;                 // the MIDI channel it plays on, 1..16
        LiveTransposition transposition; // how it follows the live input's held key

        /** A note's start or its end inside a pass, as rendering sends it. */
        struct PassEvent
        {
            int pitch = 0;
            int velocity = 0; // 0 for an end
            bool isNoteOn = false;
        };

        // Every note's start and end inside a pass in one list ordered by beat, with
        // their beats beside them in the same order. The audio thread finds a block's
        // events in one search over contiguous numbers instead of examining every
        // note, so rendering allocates nothing and stays cheap.
        std::vector<PassEvent> passEvents;
        std::vector<double> passEventBeats; // startBeat of a start, endInPass of an end

        /** Loop length as rendering uses it: never shorter than one beat. */
        double loopLength() const noexcept { return juce::jmax (lengthInBeats, 1.0); }

        /** A note's end inside its pass: a note never sounds past the loop boundary. */
        double endInPass (const PatternNote& note) const noexcept
        {
            return juce::jmin (loopLength(), note.startBeat + note.durationBeats);
        }
    };

    /**
        Everything that plays: the sounding layers of the document's stack in layer
        order, or, for a document without usable stack layers, its pattern on channel 1.
        Immutable once built, like its patterns.
    */
    struct Arrangement
    {
        std::vector<Pattern> layers;
        LiveSettings live;       // how MIDI input steers the layers
        juce::uint64 serial = 0; // unique per processor, so the audio thread can tell arrangements apart

        /** True when any layer has a note to play. */
        bool hasNotes() const noexcept
        {
            return std::any_of (layers.begin(), layers.end(), [] (const Pattern& p) { return ! p.notes.empty(); });
        }
    };

    /** The most layers a document can make play, as the page keeps at most six; any
        beyond are ignored. */
    static constexpr int maxLayers = 6;

    LumenoProcessor();

    /** The last instance of the process to go also cancels the AI requests still
        running and waits a few seconds at most for their threads to end, so none of
        our code runs after the host may unload the library. */
    ~LumenoProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Stores the page's document text as received and derives switch and pattern from it.
        Any thread but the audio thread; calls from several threads take effect one after
        the other, each whole. Never fails. */
    void setUiState (const juce::String& text);

    /** A copy of the stored document text. Any thread but the audio thread. */
    juce::String getUiState() const;

    /** How many documents the host has restored through setStateInformation so far:
        a page that was closed can tell whether its document is still the stored one. */
    juce::uint32 getHostRestoreCount() const noexcept { return hostRestores.load(); }

    /** Ends every sounding note and sends All Notes Off at `sampleOffset`, on every
        channel used since the last time. Audio thread. */
    void allNotesOff (juce::MidiBuffer& midi, int sampleOffset = 0);

    /** The layers that play now. Any thread; takes patternLock for the copy. */
    std::shared_ptr<const Arrangement> getArrangementSnapshot() const;

    /** The first layer that plays now: for a document without a stack, its pattern.
        A pattern with no notes when no layer sounds. Any thread. */
    std::shared_ptr<const Pattern> getPatternSnapshot() const;

    /** Tempo seen in the last block (0 when the host reported none). Any thread. */
    double getTransportBpm() const noexcept { return transportBpm.load(); }

    /** The host's play state seen in the last block. Any thread. */
    bool isTransportPlaying() const noexcept { return transportPlaying.load(); }

    /** What the live input does now, as the audio thread last left it. */
    struct LiveState
    {
        LiveSettings::Mode mode = LiveSettings::Mode::off;
        int transposition = 0; // semitones from middle C of the key in force
        int heldKeys = 0;      // keys held on the listened channel
        bool latched = false;  // a released key still has its effect
        bool sounding = false; // Trigger: the layers may sound now
    };

    /** The live state after the last block. Any thread. */
    LiveState getLiveState() const noexcept;

    /** The "MIDI out with DAW playback" switch of the last document. Any thread. */
    bool isMidiOutEnabled() const noexcept { return midiOutEnabled.load(); }

    /** Keeps the page of this processor's last editor for a while after it closed, so
        that the next editor opens at once; it goes with the processor. Message thread. */
    PageKeeper& getPageKeeper() noexcept;

    /** The program's version text, also written into the saved state. */
    static constexpr const char* versionString = "1.0.0";

private:
    /** One MIDI event of the block being rendered. */
    struct Event
    {
        int sampleOffset;
        bool isNoteOn;
        int channelIndex; // 0..15
        int pitch;        // unclamped, as the pattern has it
        int velocity;     // the note's velocity for a note-on, 0 for a note-off
        size_t layerIndex;
    };

    /** A note message of the block's input. */
    struct InputNote
    {
        int sampleOffset;
        int channelIndex; // 0..15
        int pitch;
        bool isNoteOn; // a note-on of velocity 0 counts as a note-off
        int velocity;
    };

    /** Where the block being rendered is, for the input events inside it. */
    struct BlockTiming
    {
        bool renders = false; // the layers play in this block
        double startBeat = 0.0;
        double beatsPerSample = 0.0;
        int numSamples = 0;
        double beatAt (int sample) const noexcept { return startBeat + sample * beatsPerSample; }
    };

    struct BlockWindow;
    struct LayerCursor;

    // Playback of the layers (PatternPlayback.cpp).
    void renderSpan (const Arrangement& arrangement, const BlockTiming& block, int fromSample, int toSample,
                     juce::MidiBuffer& midi);
    void collectEvents (const Pattern& pattern, size_t layerIndex, const BlockWindow& window, LayerCursor& cursor);
    void startNote (const Arrangement& arrangement, juce::MidiBuffer& midi, const Event& event);
    void endNote (juce::MidiBuffer& midi, const Event& event);
    void endPatternNotes (juce::MidiBuffer& midi, int sampleOffset);
    void forgetLayerCursors();
    void useChannelsOf (const Arrangement& arrangement);
    void sendNoteOn (juce::MidiBuffer& midi, int channelIndex, int pitch, int velocity, int sampleOffset);
    void sendNoteOff (juce::MidiBuffer& midi, int channelIndex, int pitch, int sampleOffset);

    // The block and the live input (LivePlayback.cpp).
    void takeInput (juce::MidiBuffer& midi, int numSamples);
    BlockTiming readTransport (int numSamples);
    void followLiveSettings (const LiveSettings& live);
    void renderWithInput (const Arrangement& arrangement, const BlockTiming& block, juce::MidiBuffer& midi);
    void renderUntil (const Arrangement& arrangement, const BlockTiming& block, int& fromSample, int toSample,
                      juce::MidiBuffer& midi);
    void applyInput (const Arrangement& arrangement, const BlockTiming& block, const InputNote& note,
                     juce::MidiBuffer& midi);
    void pressKey (const Arrangement& arrangement, const BlockTiming& block, const InputNote& note,
                   juce::MidiBuffer& midi);
    void releaseKey (const Arrangement& arrangement, const InputNote& note, juce::MidiBuffer& midi);
    void sendThrough (const InputNote& note, juce::MidiBuffer& midi);
    void endPlayedThrough (const InputNote& note, juce::MidiBuffer& midi);
    void followHeldKeys (const LiveSettings& live);
    void closeTrigger (const Arrangement& arrangement, juce::MidiBuffer& midi, int sampleOffset);
    void publishLiveState (const LiveSettings& live);
    void retire (std::shared_ptr<const Arrangement> arrangement);
    void releaseKeptPage();

    juce::CriticalSection uiStateLock;
    juce::String uiState;
    mutable juce::SpinLock patternLock;
    std::shared_ptr<const Arrangement> currentArrangement;
    std::atomic<double> transportBpm { 0.0 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<bool> midiOutEnabled { true };
    std::atomic<juce::uint32> hostRestores { 0 };
    bool wasRendering = false;
    juce::uint64 renderedSerial = 0; // of the arrangement the last rendering block played; audio thread only
    std::array<std::array<bool, 128>, 16> activeNotes {}; // [channel index][pitch sent]
    std::array<bool, 16> channelsInUse {};                // to end at the next All Notes Off

    // The pitch each sounding pattern note went out at, by channel index and the
    // pattern's pitch (clamped), or -1: a note started before the transposition
    // changed ends with the pitch it started with.
    std::array<std::array<std::int8_t, 128>, 16> sentAs {};

    // Notes played through from the input and not yet released: their release ends them
    // whatever the listened channel or the through switch have become since.
    std::array<std::array<bool, 128>, 16> playedThrough {};

    // A prepare may come while notes sound (a host changing the sample rate or block
    // size); the first block after it ends them.
    bool notesToEndAfterPrepare = false;

    // The live input: audio thread only, but for the published copy.
    static constexpr size_t maxInputNotesPerBlock = 4096; // any beyond are ignored
    std::array<InputNote, maxInputNotesPerBlock> inputNotes {};
    size_t inputNoteCount = 0;
    HeldKeys heldKeys;
    LiveSettings followedLive;   // the settings the state below was made under
    int liveTransposition = 0;   // semitones from middle C
    bool triggerOpen = false;    // Trigger: a key holds (or latched) the layers open
    bool triggerStarted = false; // Trigger: the layers play from triggerOrigin
    double triggerOrigin = 0.0;  // Trigger: the host beat the pattern restarted at
    double pendingRestart = std::numeric_limits<double>::quiet_NaN(); // Trigger: the beat of the next restart
    double nextBlockBeat = 0.0; // where the last rendering block ended, to tell a jump back

    std::atomic<int> publishedMode { 0 };
    std::atomic<int> publishedTransposition { 0 };
    std::atomic<int> publishedHeldKeys { 0 };
    std::atomic<bool> publishedLatched { false };
    std::atomic<bool> publishedSounding { false };

    // Arrangements replaced by setUiState. The audio thread may still hold a copy of
    // one for the rest of its block; keeping a reference here makes sure its last
    // reference is never the audio thread's, so nothing is ever freed there. Each
    // intake frees the retired ones that nobody but this list holds any more.
    juce::CriticalSection retiredLock;
    std::vector<std::shared_ptr<const Arrangement>> retiredArrangements;

    // A beat span in which a layer, or the whole arrangement, has no event at all: a
    // block inside it skips it without searching, which is what most blocks of a dense
    // stack do.
    struct QuietSpan
    {
        double from = std::numeric_limits<double>::infinity();
        double until = -std::numeric_limits<double>::infinity();
    };

    // For each layer of the arrangement last rendered, what its last search found: its
    // quiet span and, in the pass that search ended in, the first of its pass events
    // not before the search's end, where the next search of that pass starts looking.
    // The cursors, the arrangement's quiet span and the serial they belong to are the
    // audio thread's alone.
    struct LayerCursor
    {
        QuietSpan quiet;
        juce::int64 pass = 0;
        size_t nextEvent = 0;
    };
    std::array<LayerCursor, maxLayers> layerCursors {};
    QuietSpan arrangementQuiet; // where every layer's quiet spans overlap
    juce::uint64 layerCursorsSerial = 0;
    std::atomic<juce::uint64> lastArrangementSerial { 0 };

    // The events of one block, reserved once and reused so that rendering does not
    // allocate; a pattern far larger than any the page makes may still grow it once.
    static constexpr size_t reservedBlockEvents = 8192;
    std::vector<Event> blockEvents;

    std::unique_ptr<PageKeeper> pageKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoProcessor)
};
