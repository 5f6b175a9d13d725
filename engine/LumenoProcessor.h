#pragma once

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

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
    derives an immutable Pattern and the MIDI-out switch from it, and loops that
    pattern as MIDI locked to the host's beat position.

    Threads: the message thread (setUiState/getUiState through the editor), the host's
    state thread (get/setStateInformation) and the audio thread (processBlock). The
    audio thread takes only patternLock, for one shared-pointer copy per block.
*/
class LumenoProcessor : public juce::AudioProcessor
{
public:
    /**
        The pattern being played. Built whole on the thread that calls setUiState and
        never changed afterwards, so the audio thread may read it without locking.
    */
    struct Pattern
    {
        std::vector<PatternNote> notes; // document order: not sorted, filtered or de-duplicated
        double lengthInBeats = 16.0;    // loop length: bars * 4, or 16 when bars is not above 0

        // Note indices ordered by start beat and by end inside a pass. They let the
        // audio thread find the notes that start or end in a block by binary search
        // instead of collecting and sorting events, so rendering allocates nothing.
        std::vector<int> startOrder;
        std::vector<int> endOrder;

        /** Loop length as rendering uses it: never shorter than one beat. */
        double loopLength() const noexcept { return juce::jmax (lengthInBeats, 1.0); }

        /** A note's end inside its pass: a note never sounds past the loop boundary. */
        double endInPass (const PatternNote& note) const noexcept
        {
            return juce::jmin (loopLength(), note.startBeat + note.durationBeats);
        }
    };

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
        Any thread but the audio thread; never fails. */
    void setUiState (const juce::String& text);

    /** A copy of the stored document text. Any thread but the audio thread. */
    juce::String getUiState() const;

    /** Ends every sounding note and sends All Notes Off at offset 0. Audio thread. */
    void allNotesOff (juce::MidiBuffer& midi);

    /** Renders the notes of one pattern that fall into this block. Audio thread. */
    void renderPattern (const Pattern& pattern, double blockStartBeat, double bpm, int numSamples,
                        juce::MidiBuffer& midi);

    /** The pattern that plays now. Any thread; takes patternLock for the copy. */
    std::shared_ptr<const Pattern> getPatternSnapshot() const;

    /** Tempo seen in the last block (0 when the host reported none). Any thread. */
    double getTransportBpm() const noexcept { return transportBpm.load(); }

    /** The host's play state seen in the last block. Any thread. */
    bool isTransportPlaying() const noexcept { return transportPlaying.load(); }

    /** The "MIDI out with DAW playback" switch of the last document. Any thread. */
    bool isMidiOutEnabled() const noexcept { return midiOutEnabled.load(); }

    /** The program's version text, also written into the saved state. */
    static constexpr const char* versionString = "1.0.0";

private:
    /** One MIDI event of the block being rendered. */
    struct Event
    {
        int sampleOffset;
        bool isNoteOn;
        int pitch;    // unclamped
        int velocity; // the note's velocity for a note-on, 0 for a note-off
    };

    void sendNoteOn (juce::MidiBuffer& midi, int pitch, int velocity, int sampleOffset);
    void sendNoteOff (juce::MidiBuffer& midi, int pitch, int sampleOffset);
    void retire (std::shared_ptr<const Pattern> pattern);

    juce::CriticalSection uiStateLock;
    juce::String uiState;
    mutable juce::SpinLock patternLock;
    std::shared_ptr<const Pattern> currentPattern;
    std::atomic<double> transportBpm { 0.0 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<bool> midiOutEnabled { true };
    std::atomic<bool> patternChanged { false };
    bool wasRendering = false;
    std::array<bool, 128> activeNotes {};

    // Patterns replaced by setUiState. The audio thread may still hold a copy of one
    // for the rest of its block; keeping a reference here makes sure its last
    // reference is never the audio thread's, so a pattern is never freed there. Each
    // intake frees the retired patterns that nobody but this list holds any more.
    juce::CriticalSection retiredLock;
    std::vector<std::shared_ptr<const Pattern>> retiredPatterns;

    // The events of one block, reserved once and reused so that rendering does not
    // allocate; a pattern far larger than any the page makes may still grow it once.
    static constexpr size_t reservedBlockEvents = 8192;
    std::vector<Event> blockEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoProcessor)
};
