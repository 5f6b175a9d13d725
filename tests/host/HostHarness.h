#pragma once

// What every host test needs: load a built bundle the way a DAW does, give it a
// transport, and hand it the plug-in's saved state inside the format's container.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace host
{
enum class Format
{
    vst3,
    lv2
};

/** Both formats, for tables of cases. */
inline constexpr Format allFormats[] { Format::vst3, Format::lv2 };

/** "VST3" or "LV2", for test names and messages. */
const char* nameOf (Format format);

/** Names a case of a table of tests over formats after its format. */
std::string formatCaseName (const testing::TestParamInfo<Format>& testCase);

/** Loads the built bundle of a format through JUCE's hosting; nullptr (with a test
    failure) when it cannot. Message thread. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate = 48000.0, int blockSize = 512);

/** The position of a host's sample counter in beats, computed the way a host does. */
inline double ppqAtSample (juce::int64 samplePosition, double bpm, double sampleRate)
{
    return (double) samplePosition * bpm / 60.0 / sampleRate;
}

/** The sample that holds a beat: the last one whose position, as ppqAtSample reports
    it, is not after the beat. A plug-in that renders the beat in the block starting
    there must put it at offset 0, and anywhere else at the same absolute sample. */
juce::int64 sampleHoldingBeat (double beat, double bpm, double sampleRate);

/** A host transport. The test sets its fields before each block; the plug-in reads
    them from the audio thread during that block. */
struct HostPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;
    juce::int64 samplePosition = 0;
    bool playing = true;

    /** Puts the transport at a sample of the timeline, ppq derived as a host does. */
    void moveToSample (juce::int64 sample, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;
};

/** One note of a pattern as the page's document writes it. */
struct DocumentNote
{
    int pitch;
    double startBeat;
    double durationBeats;
    int velocity;
};

/** The page's UI-state document for a pattern of `bars` bars, with the MIDI-out switch on. */
juce::String uiDocumentFor (const std::vector<DocumentNote>& notes, int bars);

/** The plug-in's own saved-state block for a UI-state document. */
juce::MemoryBlock stateBlockHolding (const juce::String& uiDocument);

/**
    A host keeps a plug-in's block inside its format's own container: VST3 hosts as the
    component state (JUCE's host wraps it in XML), LV2 hosts as a state property (a
    Turtle document in which JUCE stores the block as base64 text). These put a block
    into that container and find it there again. Message thread.
*/
juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& block);
bool hostStateContains (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& block);

/** Hands a UI-state document to a loaded plug-in as a host restoring a project does. */
void restoreDocument (juce::AudioPluginInstance& plugin, Format format, const juce::String& uiDocument);

/** Lets this host's message loop run, which also runs the plug-ins', for a while. */
void runMessageLoop (int milliseconds);
} // namespace host
