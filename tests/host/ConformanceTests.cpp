// What a host-validation suite checks, run against the built VST3 and LV2: timing at
// every common sample rate and block size, the prepare/release cycle, state saved and
// restored while audio runs and through a fresh instance, and a host without a
// transport. Every block's output goes through an OutputChecker.
#include "BlockPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <tuple>

namespace host
{
// Lets GoogleTest print the messages it compares.
void PrintTo (const TimedMessage& message, std::ostream* out)
{
    *out << "{" << message.sample << ": " << juce::String::toHexString (&message.status, 3) << "}";
}

namespace
{
// An integral tempo: JUCE's LV2 host passes the tempo as a float.
constexpr double tempo = 140.0;

// Two bars, eight beats, the shortest loop the page makes. At 140 BPM a beat is 18900 samples at 44.1 kHz and 37800 at
// 88.2 kHz, so the decimal beats below start exactly on a sample there (the case where
// a block boundary and floor() meet), and fall between samples at 48, 96 and 192 kHz.
// Every note has a pitch of its own, so each pass yields exactly one note-on and one
// note-off per note.
const std::vector<DocumentNote> timingPattern {
    { 60, 0.0, 0.5, 100 },            // the loop's first beat
    { 62, 0.25, 0.25, 90 },           // ends with the first one
    { 64, 1.0 / 3.0, 1.0 / 3.0, 80 }, // triplets: no binary fraction holds these beats
    { 65, 1.7, 0.13, 70 },            //
    { 67, 6.5, 1.5, 110 },            // ends on the loop boundary
    { 69, 7.999, 0.5, 127 },          // cut at the loop boundary
};
constexpr int timingBars = 2;
constexpr double timingLoopBeats = timingBars * 4.0;

// A second pattern on other pitches, for telling two documents apart by what plays.
const std::vector<DocumentNote> otherPattern {
    { 36, 0.0, 0.25, 100 }, { 38, 0.5, 0.25, 100 }, { 40, 1.0, 0.25, 100 }, { 41, 1.5, 0.25, 100 },
    { 43, 2.0, 0.25, 100 }, { 45, 2.5, 0.25, 100 }, { 47, 3.0, 0.25, 100 }, { 48, 3.5, 0.25, 100 },
};

bool comesBefore (const TimedMessage& a, const TimedMessage& b)
{
    // Note-offs first at a shared sample, as the plug-in sends them; among messages of
    // one kind at one sample the plug-in promises no order.
    return std::make_tuple (a.sample, ! a.isNoteOff(), a.data1) < std::make_tuple (b.sample, ! b.isNoteOff(), b.data1);
}

std::vector<TimedMessage> sorted (std::vector<TimedMessage> messages)
{
    std::sort (messages.begin(), messages.end(), comesBefore);
    return messages;
}

/** The note messages the timing pattern must produce on a transport that plays from
    sample 0 up to `endSample`, every one at the sample that holds its beat. Where a
    beat meets a sample in this table, it equals that sample's position exactly as the
    host computes it, so no rounding of the last bit decides the answer. */
std::vector<TimedMessage> expectedNoteMessages (double sampleRate, juce::int64 endSample)
{
    std::vector<TimedMessage> expected;
    const auto add = [&] (double beat, juce::uint8 status, int pitch, int velocity)
    {
        const auto sample = sampleHoldingBeat (beat, tempo, sampleRate);
        if (sample < endSample)
            expected.push_back ({ sample, status, (juce::uint8) pitch, (juce::uint8) velocity });
    };

    for (int pass = 0; sampleHoldingBeat (pass * timingLoopBeats, tempo, sampleRate) < endSample; ++pass)
    {
        const auto passStart = pass * timingLoopBeats;

        for (const auto& note : timingPattern)
        {
            add (passStart + note.startBeat, 0x90, note.pitch, note.velocity);
            add (passStart + std::min (timingLoopBeats, note.startBeat + note.durationBeats), 0x80, note.pitch, 0);
        }
    }

    return sorted (expected);
}

/** A loaded plug-in holding the timing pattern. */
std::unique_ptr<juce::AudioPluginInstance> loadWithTimingPattern (Format format)
{
    auto plugin = loadPlugin (format);
    if (plugin != nullptr)
        restoreDocument (*plugin, format, uiDocumentFor (timingPattern, timingBars));

    return plugin;
}

/**
    Plays the timing pattern from the transport's start up to `endBeat` and stops, then
    checks the whole run: rendering opens with All Notes Off at sample 0, every note
    lands on the sample that holds its beat, the stop ends every sounding note, and the
    output broke no rule.
*/
void playTimingPatternAndCheck (BlockPlayer& player, double endBeat, const std::function<int()>& nextBlockSize)
{
    const auto endSample = sampleHoldingBeat (endBeat, tempo, player.sampleRate());
    player.transport.bpm = tempo;
    player.playUntil (endSample, nextBlockSize);

    ASSERT_FALSE (player.output.messages().empty());
    EXPECT_EQ (player.output.messages().front(), (TimedMessage { 0, 0xb0, 123, 0 }));
    EXPECT_EQ (sorted (player.output.noteMessages()), expectedNoteMessages (player.sampleRate(), endSample));

    player.stop (nextBlockSize());

    EXPECT_EQ (player.output.messages().back(), (TimedMessage { endSample, 0xb0, 123, 0 }));
    EXPECT_TRUE (player.output.soundingNotes().empty())
        << "notes left on after the stop: " << testing::PrintToString (player.output.soundingNotes());
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
}

std::function<int()> fixedBlocks (int size)
{
    return [size] { return size; };
}

/** Sizes from 1 to 4096, small ones as often as large ones, the same on every run. */
std::function<int()> varyingBlocks()
{
    return [random = juce::Random (20240611)]() mutable {
        return random.nextBool() ? random.nextInt ({ 1, 65 }) : random.nextInt ({ 1, 4097 });
    };
}

constexpr int varying = 0; // a block size in the table: sizes that change from block to block
constexpr int largestBlock = 4096;

//==============================================================================
using TimingCase = std::tuple<Format, double, int>; // format, sample rate, block size

class PatternTiming : public testing::TestWithParam<TimingCase>
{
};

std::string timingCaseName (const testing::TestParamInfo<TimingCase>& testCase)
{
    const auto [format, sampleRate, blockSize] = testCase.param;
    return std::string (nameOf (format)) + "_" + std::to_string ((int) sampleRate) + "Hz_" +
           (blockSize == varying ? std::string ("varying") : std::to_string (blockSize));
}

TEST_P (PatternTiming, NotesLandOnTheirBeatsWhateverTheBlockSize)
{
    const auto [format, sampleRate, blockSize] = GetParam();
    auto plugin = loadWithTimingPattern (format);
    ASSERT_NE (plugin, nullptr);

    BlockPlayer player (*plugin, sampleRate, blockSize == varying ? largestBlock : blockSize);

    // Past the loop's end, so that the second pass starts and the cut note ends.
    playTimingPatternAndCheck (player, timingLoopBeats + 0.6,
                               blockSize == varying ? varyingBlocks() : fixedBlocks (blockSize));
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (FormatsRatesAndBlocks, PatternTiming,
                          testing::Combine (testing::ValuesIn (allFormats),
                                            testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                                            testing::Values (1, 7, 64, 512, largestBlock, varying)),
                          timingCaseName);

//==============================================================================
class Conformance : public testing::TestWithParam<Format>
{
};

TEST_P (Conformance, PreparesAndReleasesAgainAndAgain)
{
    const auto format = GetParam();
    auto plugin = loadWithTimingPattern (format);
    ASSERT_NE (plugin, nullptr);

    // Every cycle prepares for another rate and block size, plays, stops and releases;
    // an LV2 host makes a new instance from the saved state whenever the rate changes.
    const std::pair<double, int> cycles[] { { 44100.0, 512 },  { 48000.0, 64 },  { 96000.0, 4096 }, { 44100.0, 7 },
                                            { 192000.0, 512 }, { 88200.0, 256 }, { 48000.0, 512 },  { 48000.0, 480 } };

    for (const auto& [sampleRate, blockSize] : cycles)
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz, blocks of " << blockSize);
        BlockPlayer player (*plugin, sampleRate, blockSize);
        playTimingPatternAndCheck (player, 1.0, fixedBlocks (blockSize));
        plugin->releaseResources();
    }
}

TEST_P (Conformance, SavesAndRestoresStateWhileAudioRuns)
{
    const auto format = GetParam();
    auto plugin = loadWithTimingPattern (format);
    ASSERT_NE (plugin, nullptr);

    const juce::String documents[] { uiDocumentFor (timingPattern, timingBars),
                                     uiDocumentFor (otherPattern, timingBars) };
    BlockPlayer player (*plugin, 48000.0, 64);
    player.transport.bpm = tempo;

    std::atomic<bool> finished { false };
    std::atomic<int> blocksPlayed { 0 };
    std::thread audioThread (
        [&]
        {
            while (! finished.load())
            {
                player.play (64);
                ++blocksPlayed;
            }
        });

    // 400 blocks of 64 samples span more than a beat, enough for each pattern to play
    // some of its notes between two swaps.
    constexpr int blocksBetweenSwaps = 400;

    struct Restore
    {
        int startedAt;  // blocks played when the restore began
        int returnedAt; // and when it had returned
    };
    std::vector<Restore> restores;

    for (int swap = 0; swap < 20; ++swap)
    {
        const auto& document = documents[swap % 2];
        const auto startedAt = blocksPlayed.load();
        restoreDocument (*plugin, format, document);
        restores.push_back ({ startedAt, blocksPlayed.load() });
        EXPECT_TRUE (hostStateContains (*plugin, format, stateBlockHolding (document))) << "swap " << swap;

        const auto target = restores.back().returnedAt + blocksBetweenSwaps;
        while (blocksPlayed.load() < target)
            std::this_thread::yield();
    }

    finished = true;
    audioThread.join();
    player.stop (64);

    const auto pitchesOf = [] (const std::vector<DocumentNote>& notes)
    {
        std::set<int> pitches;
        for (const auto& note : notes)
            pitches.insert (note.pitch);

        return pitches;
    };
    const std::set<int> pitches[] { pitchesOf (timingPattern), pitchesOf (otherPattern) };
    std::set<int> struck;

    for (const auto& message : player.output.noteMessages())
        if (message.isNoteOn())
            struck.insert (message.data1);

    // A block that began after a restore had returned, and ended before the next one
    // began, plays the restored pattern only.
    for (size_t swap = 0; swap < restores.size(); ++swap)
    {
        const auto first = restores[swap].returnedAt + 1;
        const auto last = swap + 1 < restores.size() ? restores[swap + 1].startedAt - 1 : blocksPlayed.load();

        for (const auto& message : player.output.noteMessages())
        {
            const auto block = (int) (message.sample / 64);
            if (message.isNoteOn() && block >= first && block <= last)
            {
                EXPECT_TRUE (pitches[swap % 2].contains (message.data1))
                    << "note " << (int) message.data1 << " in block " << block << " after restore " << swap;
            }
        }
    }

    const auto playedSomeOf = [&struck] (const std::set<int>& pattern)
    { return std::any_of (pattern.begin(), pattern.end(), [&struck] (int pitch) { return struck.contains (pitch); }); };
    EXPECT_TRUE (playedSomeOf (pitches[0]) && playedSomeOf (pitches[1])) << "the patterns did not both play";
    EXPECT_TRUE (player.output.soundingNotes().empty())
        << "notes left on after the stop: " << testing::PrintToString (player.output.soundingNotes());
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
}

TEST_P (Conformance, StateRoundTripsThroughAFreshInstance)
{
    const auto format = GetParam();
    juce::MemoryBlock saved;

    {
        auto original = loadWithTimingPattern (format);
        ASSERT_NE (original, nullptr);
        original->getStateInformation (saved);
    }

    auto restored = loadPlugin (format);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_TRUE (hostStateContains (*restored, format, stateBlockHolding (uiDocumentFor (timingPattern, timingBars))));

    // What plays is the restored pattern, not only the restored text.
    BlockPlayer player (*restored, 48000.0, 512);
    playTimingPatternAndCheck (player, 1.0, fixedBlocks (512));
}

TEST_P (Conformance, PlaysNothingWithoutAPlayHead)
{
    const auto format = GetParam();
    auto plugin = loadWithTimingPattern (format);
    ASSERT_NE (plugin, nullptr);

    BlockPlayer player (*plugin, 48000.0, 512);
    plugin->setPlayHead (nullptr); // the player's transport is no longer seen

    for (int block = 0; block < 200; ++block)
        player.play (512);

    EXPECT_TRUE (player.output.messages().empty());
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Formats, Conformance, testing::ValuesIn (allFormats), formatCaseName);
} // namespace
} // namespace host
