#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>

namespace
{
// Two patterns that can be told apart from any one of their parts.
const auto patternA =
    ProcessorHarness::documentWith ({ { 60, 0, 0.25, 100 }, { 60, 1, 0.25, 100 }, { 60, 2, 0.25, 100 } }, 2);
const auto patternB = ProcessorHarness::documentWith (
    { { 72, 0.5, 0.25, 90 }, { 72, 1.5, 0.25, 90 }, { 72, 2.5, 0.25, 90 }, { 72, 3.5, 0.25, 90 } }, 4);

bool isWholeA (const LumenoProcessor::Pattern& p)
{
    return p.notes.size() == 3 && juce::exactlyEqual (p.lengthInBeats, 8.0) && p.notes[2].pitch == 60 &&
           p.passEvents.size() == 6;
}

bool isWholeB (const LumenoProcessor::Pattern& p)
{
    return p.notes.size() == 4 && juce::exactlyEqual (p.lengthInBeats, 16.0) && p.notes[3].pitch == 72 &&
           p.passEvents.size() == 8;
}

// The audio thread's check in every test here: the two documents it may play have
// notes of pitch 60 and 72, and a block must start notes of one of them only.
bool startsBothDocuments (const std::vector<SentMessage>& block)
{
    bool sawLow = false, sawHigh = false;
    for (const auto& m : block)
    {
        if (m.status == noteOn)
        {
            sawLow |= m.data1 == 60;
            sawHigh |= m.data1 == 72;
        }
    }
    return sawLow && sawHigh;
}

// How far the play head moves each block of 64 samples: fast through the loop, so
// that blocks hit notes.
constexpr double beatsPerBlock = 64.0 / 24000.0 * 37.0;

TEST (Concurrency, WritersAndStateSavesNeverTearThePatternTheAudioThreadSees)
{
    ProcessorHarness h (48000.0, 64);
    h.processor.setUiState (patternA);

    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> mixedBlocks { 0 };
    std::atomic<int> writes { 0 };
    std::atomic<int> saves { 0 };

    std::thread writer (
        [&]
        {
            std::mt19937 random (1234);
            while (! stop.load())
            {
                h.processor.setUiState ((random() & 1) ? patternA : patternB);
                writes.fetch_add (1);
            }
        });

    std::thread saver (
        [&]
        {
            while (! stop.load())
            {
                juce::MemoryBlock block;
                h.processor.getStateInformation (block);
                const auto text = juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9);
                if (! text.contains ("pattern"))
                    torn.fetch_add (1);
                saves.fetch_add (1);
            }
        });

    // The audio thread: every block plays notes of one pattern only.
    double beat = 0.0;
    // Run until both other threads have done plenty of work alongside the blocks.
    for (int block = 0; block < 40000 || writes.load() < 20000 || saves.load() < 2000; ++block)
    {
        const auto snapshot = h.processor.getPatternSnapshot();
        if (! isWholeA (*snapshot) && ! isWholeB (*snapshot))
            torn.fetch_add (1);

        if (startsBothDocuments (h.runBlockAt (beat)))
            mixedBlocks.fetch_add (1);

        beat += beatsPerBlock;
    }

    stop.store (true);
    writer.join();
    saver.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (mixedBlocks.load(), 0);
}

// A document whose every part a thread can read tells which one it is: the text, the
// pitch of all its notes and its MIDI-out switch.
struct KnownDocument
{
    int pitch;
    bool midiOut;
    juce::String text;
};

KnownDocument knownDocument (int pitch, bool midiOut, int noteCount)
{
    juce::String notes;
    for (int i = 0; i < noteCount; ++i)
        notes << (i == 0 ? "" : ",") << "{\"p\":" << pitch << ",\"s\":" << i * 64.0 / noteCount
              << ",\"d\":0.125,\"v\":100}";

    return { pitch, midiOut,
             "{\"v\":1,\"pattern\":{\"bars\":16,\"notes\":[" + notes +
                 "]},\"midiOut\":" + (midiOut ? "true" : "false") + "}" };
}

const KnownDocument* findDocument (const std::vector<KnownDocument>& documents, const juce::String& text)
{
    const auto found =
        std::find_if (documents.begin(), documents.end(), [&text] (const auto& d) { return d.text == text; });
    return found == documents.end() ? nullptr : &*found;
}

juce::MemoryBlock savedState (LumenoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String uiTextOf (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml == nullptr ? juce::String ("<unreadable>") : xml->getStringAttribute ("ui");
}

// Once nobody writes any more, what the processor plays and the switch it obeys must
// be those of the text it stores and saves.
::testing::AssertionResult derivedStateAgrees (LumenoProcessor& processor, const std::vector<KnownDocument>& documents)
{
    const auto* stored = findDocument (documents, processor.getUiState());
    if (stored == nullptr)
        return ::testing::AssertionFailure() << "the stored text is none of the documents written";

    const auto pattern = processor.getPatternSnapshot();
    const auto pitch = pattern->notes.empty() ? -1 : pattern->notes.front().pitch;
    if (pitch != stored->pitch || processor.isMidiOutEnabled() != stored->midiOut)
        return ::testing::AssertionFailure() << "stored text of pitch " << stored->pitch << " plays pitch " << pitch
                                             << " with MIDI out " << processor.isMidiOutEnabled();

    return ::testing::AssertionSuccess();
}

// Every thread a host and the editor use at once, each on its own: the page's
// setUiState, the host saving and restoring state, the editor's getHostInfo reads and
// the audio thread's blocks. Each checks that it only ever sees whole documents and
// values that were really set. The loops are bounded by counts of work done.
TEST (Concurrency, EveryThreadOfAHostAtOnceSeesOnlyWholeDocuments)
{
    const std::vector<KnownDocument> documents { knownDocument (60, true, 64), knownDocument (72, false, 48) };
    const std::array<double, 2> tempos { 120.0, 140.0 };

    ProcessorHarness h (48000.0, 64);
    h.processor.setUiState (documents[0].text);
    const std::vector<juce::MemoryBlock> savedBlocks { savedState (h.processor), [&]
                                                       {
                                                           LumenoProcessor other;
                                                           other.setUiState (documents[1].text);
                                                           return savedState (other);
                                                       }() };

    std::atomic<bool> stop { false };
    std::atomic<int> writes { 0 }, saves { 0 }, reads { 0 };
    std::atomic<int> unknownTexts { 0 }, unknownTempos { 0 }, wrongVersions { 0 };
    std::array<std::atomic<bool>, 2> sawTempo {}, sawMidiOut {};

    std::thread page (
        [&]
        {
            for (int i = 0; ! stop.load(); ++i)
            {
                h.processor.setUiState (documents[(size_t) (i % 2)].text);
                writes.fetch_add (1);
            }
        });

    std::thread hostState (
        [&]
        {
            for (int i = 0; ! stop.load(); ++i)
            {
                const auto block = savedState (h.processor);
                if (findDocument (documents, uiTextOf (block)) == nullptr)
                    unknownTexts.fetch_add (1);

                const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                if (xml == nullptr || xml->getStringAttribute ("version") != LumenoProcessor::versionString)
                    wrongVersions.fetch_add (1);

                const auto& restored = savedBlocks[(size_t) (i % 2)];
                h.processor.setStateInformation (restored.getData(), (int) restored.getSize());
                saves.fetch_add (1);
            }
        });

    std::thread hostInfo (
        [&]
        {
            while (! stop.load())
            {
                const auto bpm = h.processor.getTransportBpm();
                const auto tempo = std::find (tempos.begin(), tempos.end(), bpm);
                if (tempo != tempos.end())
                    sawTempo[(size_t) (tempo - tempos.begin())].store (true);
                else if (! juce::exactlyEqual (bpm, 0.0)) // no block has run yet
                    unknownTempos.fetch_add (1);

                [[maybe_unused]] const auto playing = h.processor.isTransportPlaying();
                sawMidiOut[h.processor.isMidiOutEnabled() ? 1 : 0].store (true);

                if (findDocument (documents, h.processor.getUiState()) == nullptr)
                    unknownTexts.fetch_add (1);

                reads.fetch_add (1);
            }
        });

    // The audio thread: every block plays notes of one document only, at the tempo
    // and play state it reports. It runs until every other thread has done plenty.
    std::atomic<int> mixedBlocks { 0 };
    const auto othersHaveWorked = [&]
    {
        return writes.load() >= 2000 && saves.load() >= 1000 && reads.load() >= 20000 && sawTempo[0].load() &&
               sawTempo[1].load() && sawMidiOut[0].load() && sawMidiOut[1].load();
    };

    double beat = 0.0;
    for (int block = 0; block < 20000 || ! othersHaveWorked(); ++block)
    {
        h.playHead.bpm = tempos[(size_t) (block % 2)];
        h.playHead.playing = block % 7 != 0;

        if (startsBothDocuments (h.runBlockAt (beat)))
            mixedBlocks.fetch_add (1);

        beat += beatsPerBlock;
    }

    stop.store (true);
    page.join();
    hostState.join();
    hostInfo.join();

    EXPECT_EQ (mixedBlocks.load(), 0);
    EXPECT_EQ (unknownTexts.load(), 0);
    EXPECT_EQ (unknownTempos.load(), 0);
    EXPECT_EQ (wrongVersions.load(), 0);
    EXPECT_TRUE (derivedStateAgrees (h.processor, documents));
}

// The page (setUiState) and the host (setStateInformation) write at the same moment,
// again and again. Whichever document is stored last must also be the one that plays.
TEST (Concurrency, TwoWritersAtOnceLeaveTextSwitchAndPatternAgreeing)
{
    // The page's document is long to read and the host's short, so in about half the
    // rounds the host's text is stored last while the page's pattern is made last.
    const std::vector<KnownDocument> documents { knownDocument (60, true, 1024), knownDocument (72, false, 8) };
    LumenoProcessor source;
    source.setUiState (documents[1].text);
    const auto restoredBlock = savedState (source);

    LumenoProcessor processor;
    int disagreements = 0;

    for (int round = 0; round < 100; ++round)
    {
        std::atomic<int> ready { 0 };
        const auto startTogether = [&ready]
        {
            ready.fetch_add (1);
            while (ready.load() < 2)
                std::this_thread::yield();
        };

        std::thread page (
            [&]
            {
                startTogether();
                processor.setUiState (documents[0].text);
            });
        std::thread host (
            [&]
            {
                startTogether();
                processor.setStateInformation (restoredBlock.getData(), (int) restoredBlock.getSize());
            });
        page.join();
        host.join();

        if (! derivedStateAgrees (processor, documents))
            ++disagreements;
    }

    EXPECT_EQ (disagreements, 0);
}

// A document whose one layer plays on `channel` (1..16) a note on every beat, held for
// half a beat: a block that starts on a beat starts a note there.
juce::String documentOnChannel (int channel)
{
    const auto pattern = R"({"bars":1,"notes":[{"p":60,"s":0,"d":0.5,"v":100},{"p":62,"s":1,"d":0.5,"v":100},)"
                         R"({"p":64,"s":2,"d":0.5,"v":100},{"p":65,"s":3,"d":0.5,"v":100}]})";
    return R"({"v":1,"stack":{"layers":[{"pattern":)" + juce::String (pattern) +
           ",\"channel\":" + juce::String (channel) + R"(,"muted":false,"solo":false}]},"midiOut":true})";
}

/** Per channel index, the pitches the messages sent so far leave sounding. */
using SoundingNotes = std::array<std::array<bool, 128>, 16>;

void follow (SoundingNotes& sounding, const std::vector<SentMessage>& sent)
{
    for (const auto& m : sent)
    {
        auto& channel = sounding[(size_t) (m.status & 0x0f)];
        const auto kind = m.status & 0xf0;

        if (kind == controlChange && m.data1 == 123)
            channel.fill (false);
        else if (kind == noteOn || kind == noteOff)
            channel[(size_t) m.data1] = kind == noteOn;
    }
}

bool soundsOutside (const SoundingNotes& sounding, int channelIndex)
{
    for (size_t c = 0; c < sounding.size(); ++c)
        if ((int) c != channelIndex && std::find (sounding[c].begin(), sounding[c].end(), true) != sounding[c].end())
            return true;
    return false;
}

// The page swaps documents on other channels while blocks render. A block may take
// the arrangement just before a swap after the swap was made known; its notes must
// still end when a later block plays the new arrangement. Two blocks after a swap
// (no later one begun) nothing may sound on a channel the document in force leaves.
TEST (Concurrency, ADocumentSwappedDuringABlockLeavesNoNoteHangingOnTheOldChannel)
{
    constexpr int channels = 16;
    std::vector<juce::String> documents;
    for (int channel = 1; channel <= channels; ++channel)
        documents.push_back (documentOnChannel (channel));

    // Short blocks, each on a beat, so that every block starts a note.
    ProcessorHarness h (48000.0, 32);
    h.processor.setUiState (documents[0]);

    // The page lets a few blocks render after each swap, so that they can be checked,
    // and then swaps again at whatever moment of a block it happens to be.
    std::atomic<bool> stop { false };
    std::atomic<int> swapsBegun { 0 }, swapsDone { 0 }, blocksRendered { 0 };
    std::thread page (
        [&]
        {
            for (int i = 1; ! stop.load(); ++i)
            {
                const auto due = blocksRendered.load() + 3;
                while (blocksRendered.load() < due && ! stop.load())
                    std::this_thread::yield();

                swapsBegun.store (i);
                h.processor.setUiState (documents[(size_t) (i % channels)]);
                swapsDone.store (i);
            }
        });

    SoundingNotes sounding {};
    int checkedBlocks = 0, hangingBlocks = 0;
    int doneBeforeLastBlock = -1;
    for (int block = 0; swapsDone.load() < 3000; ++block)
    {
        const auto doneBefore = swapsDone.load();
        follow (sounding, h.runBlockAt ((double) block));
        blocksRendered.fetch_add (1);

        // The document of swap `doneBeforeLastBlock` was in force before the last block
        // began, and no swap has begun since.
        if (doneBeforeLastBlock == swapsBegun.load())
        {
            ++checkedBlocks;
            if (soundsOutside (sounding, doneBeforeLastBlock % channels))
                ++hangingBlocks;
        }

        doneBeforeLastBlock = doneBefore;
    }

    stop.store (true);
    page.join();

    EXPECT_GT (checkedBlocks, 1000);
    EXPECT_EQ (hangingBlocks, 0);
}
} // namespace
