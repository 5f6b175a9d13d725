// MIDI input steering playback: Transpose moves what starts from the key's own sample,
// Trigger restarts the pattern at the quantise point and sounds only while a key holds
// it, Through copies the input, and no note is ever left on.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using Messages = std::vector<SentMessage>;

// At 120 BPM and 48 kHz one beat lasts 24000 samples; a block is 512 of them.
constexpr double samplesPerBeat = 24000.0;
// One block in beats, about 0.0213. It holds only for 512-sample blocks at 120 BPM and 48 kHz, so
// a test that steps by it must leave the harness at those settings.
constexpr double blockBeats = 512.0 / samplesPerBeat;

// Expected at the head of the first block that plays. Blocks that follow on in playback are
// expected without it, and so are blocks rendered while the transport is stopped.
const SentMessage allNotesOffAtStart { 0, controlChange, 123, 0 };

// Channels count from 1 here and go into the low four bits of the status as 0 to 15. Velocity 90
// tells a copied input note from a pattern note, which has 100.
SentMessage keyDown (int offset, int pitch, int channel = 1) { return { offset, noteOn | (channel - 1), pitch, 90 }; }
SentMessage keyUp (int offset, int pitch, int channel = 1) { return { offset, noteOff | (channel - 1), pitch, 0 }; }

juce::String note (int pitch, double start, double duration)
{
    return "{\"p\":" + juce::String (pitch) + ",\"s\":" + juce::String (start) + ",\"d\":" + juce::String (duration) +
           ",\"v\":100}";
}

// Tests fill this by position, live members first and notes second, so the order of the fields
// matters. Both strings go into the JSON as they are and must bring their own quotes and commas.
struct LiveDocument
{
    juce::String live;      // the members of settings.live
    juce::String notes;     // the pattern's notes as JSON list members
    bool forcesKey = false; // settings.snap
    juce::String part = "lead";

    juce::String text() const
    {
        // Four bars make a loop of 16 beats, longer than any run below, so no note comes round a
        // second time. Root and scale affect the result only when notes are forced into the key.
        return R"({"v":1,"settings":{"snap":)" + juce::String (forcesKey ? "true" : "false") + R"(,"live":{)" + live +
               R"(}},"pattern":{"bars":4,"part":")" + part + R"(","root":9,"scale":"minor","notes":[)" + notes +
               R"(]},"midiOut":true})";
    }
};

/** The note-ons of a run of blocks from `startBeat`, at their sample counted from the
    run's start, with the input given at absolute samples. */
struct Strike
{
    juce::int64 sample;
    int pitch;
    bool operator== (const Strike&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Strike. Without it a failure would print raw bytes.
void PrintTo (const Strike& s, std::ostream* os) { *os << "{" << s.sample << ", " << s.pitch << "}"; }

// The start of each block is computed from its index rather than added up, so rounding does not
// build up over a long run. Blocks must be blockBeats long, or the beats and the sample counts
// drift apart.
std::vector<Strike> strikesOver (ProcessorHarness& h, double startBeat, int blocks,
                                 const std::vector<std::pair<juce::int64, SentMessage>>& input)
{
    std::vector<Strike> strikes;

    for (int block = 0; block < blocks; ++block)
    {
        const auto first = (juce::int64) block * h.blockSize;
        Messages thisBlock;

        // The range is half open: a message at sample 512 belongs to the second block, at offset
        // 0, and is never delivered twice. Messages keep the order of the list, which should
        // therefore be sorted by sample.
        for (const auto& [sample, message] : input)
            if (sample >= first && sample < first + h.blockSize)
                thisBlock.push_back ({ (int) (sample - first), message.status, message.data1, message.data2 });

        // Masking off the channel counts note-ons of all channels alike. Adding the block's first
        // sample turns its offset back into one counted from the start of the run.
        for (const auto& sent : h.runBlockAt (startBeat + block * blockBeats, thisBlock))
            if ((sent.status & 0xf0) == noteOn)
                strikes.push_back ({ first + sent.offset, sent.data1 });
    }

    return strikes;
}

TEST (LiveInput, ModeOffIgnoresTheInput)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"off")", note (60, 0, 0.005) }.text());

    // Transposing by key 72 would have given pitch 72. The note keeps its written 60, and with
    // Through not asked for, the key itself is not sent either.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (0, 72) }),
               (Messages { allNotesOffAtStart, { 0, noteOn, 60, 100 }, { 120, noteOff, 60, 0 } }));
}

TEST (LiveInput, TransposeChangesWhatStartsFromTheKeysSampleAndEndsSoundingNotesAtTheirOwnPitch)
{
    ProcessorHarness h;
    h.processor.setUiState (
        LiveDocument { R"("mode":"transpose")", note (60, 0, 0.005) + "," + note (64, 0.01, 0.005) }.text());

    // The key comes while 60 sounds: 60 ends as 60, and 64 (at sample 240) starts 2 up.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (100, 62) }), (Messages { allNotesOffAtStart,
                                                                      { 0, noteOn, 60, 100 },
                                                                      { 120, noteOff, 60, 0 },
                                                                      { 240, noteOn, 66, 100 },
                                                                      { 360, noteOff, 66, 0 } }));
}

TEST (LiveInput, AKeyAtANotesOwnSampleMovesThatNote)
{
    // The boundary is inclusive: a key at sample 240 still moves the note that starts at 240, and
    // one a sample later comes too late. Input must be applied before the notes of the same sample
    // start.
    const std::vector<std::pair<int, int>> pitchForKeyAtSample { { 239, 66 }, { 240, 66 }, { 241, 64 } };

    for (const auto& [keySample, pitch] : pitchForKeyAtSample)
    {
        SCOPED_TRACE (keySample);
        ProcessorHarness h;
        h.processor.setUiState (LiveDocument { R"("mode":"transpose")", note (64, 0.01, 0.005) }.text());
        EXPECT_EQ (h.runBlockAt (0.0, { keyDown (keySample, 62) }),
                   (Messages { allNotesOffAtStart, { 240, noteOn, pitch, 100 }, { 360, noteOff, pitch, 0 } }));
    }
}

TEST (LiveInput, ReleasingEveryKeyReturnsToTheWrittenPitchUnlessLatched)
{
    for (const auto latch : { false, true })
    {
        SCOPED_TRACE (latch);
        ProcessorHarness h;
        const auto live = juce::String (R"("mode":"transpose","latch":)") + (latch ? "true" : "false");
        h.processor.setUiState (LiveDocument { live, note (64, 0.01, 0.005) }.text());

        // The lowest key is 55, then 62 once 55 is released at 20, then none. Latch must keep the
        // last of these, +2 giving 66, and not the -5 of the first key, which would give 59.
        const auto sent = h.runBlockAt (0.0, { keyDown (0, 55), keyDown (10, 62), keyUp (20, 55), keyUp (30, 62) });
        const auto pitch = latch ? 66 : 64;
        EXPECT_EQ (sent, (Messages { allNotesOffAtStart, { 240, noteOn, pitch, 100 }, { 360, noteOff, pitch, 0 } }));
        EXPECT_EQ (h.processor.getLiveState().latched, latch);
    }
}

TEST (LiveInput, TheLowestHeldKeyDecides)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"transpose")", note (64, 0.01, 0.005) }.text());

    // Key 58 is two below the reference 60, so 64 sounds as 62. The later 72 is higher and changes
    // nothing, which rules out both the first and the newest key as the deciding one.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (0, 67), keyDown (10, 58), keyDown (20, 72) }),
               (Messages { allNotesOffAtStart, { 240, noteOn, 62, 100 }, { 360, noteOff, 62, 0 } }));
    const auto state = h.processor.getLiveState();
    EXPECT_EQ (state.transposition, -2);
    EXPECT_EQ (state.heldKeys, 3);
}

TEST (LiveInput, ForcingNotesIntoTheKeyMovesByStepsOfTheLayersScale)
{
    ProcessorHarness h;
    auto document = LiveDocument { R"("mode":"transpose")", note (64, 0.01, 0.005) };
    document.forcesKey = true;
    h.processor.setUiState (document.text());

    // D is one white key above C: E in A minor moves one step, to F.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (0, 62) }),
               (Messages { allNotesOffAtStart, { 240, noteOn, 65, 100 }, { 360, noteOff, 65, 0 } }));
}

TEST (LiveInput, DrumLayersNeverMove)
{
    ProcessorHarness h;
    h.processor.setUiState (R"({"v":1,"settings":{"snap":false,"live":{"mode":"transpose"}},"pattern":null,
        "stack":{"layers":[
          {"pattern":{"bars":4,"part":"drums","root":9,"scale":"minor","notes":[)" +
                            note (36, 0.01, 0.005) + R"(]},"channel":10},
          {"pattern":{"bars":4,"part":"acid","root":9,"scale":"minor","notes":[)" +
                            note (45, 0.01, 0.005) + R"(]},"channel":1}],"selected":0},"midiOut":true})");

    // Key 72 means an octave up: the acid note goes from 45 to 57 while the drum note stays at 36.
    auto sent = h.runBlockAt (0.0, { keyDown (0, 72) });
    std::erase_if (sent, [] (const SentMessage& m) { return (m.status & 0xf0) != noteOn; });
    // Both notes start at sample 240 and the order of layers within one sample is not part of the
    // test, so sorting by status puts channel 1 before channel 10.
    std::sort (sent.begin(), sent.end(), [] (auto& a, auto& b) { return a.status < b.status; });
    EXPECT_EQ (sent, (Messages { { 240, noteOn, 57, 100 }, { 240, noteOn | 9, 36, 100 } }));
}

TEST (LiveInput, TheChannelFilterIgnoresOtherChannelsAndThroughCopiesTheListenedOne)
{
    ProcessorHarness h;
    h.processor.setUiState (
        LiveDocument { R"("mode":"transpose","through":true,"channel":2)", note (64, 0.01, 0.005) }.text());

    // Key 50 on channel 3 is lower than 62, so had it been counted the note would have moved by
    // -10. The copied messages keep their own channel and sample, while the pattern plays on
    // channel 1.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (5, 50, 3), keyDown (7, 62, 2), keyUp (400, 62, 2), keyUp (401, 50, 3) }),
               (Messages { allNotesOffAtStart,
                           { 7, noteOn | 1, 62, 90 },
                           { 240, noteOn, 66, 100 },
                           { 360, noteOff, 66, 0 },
                           { 400, noteOff | 1, 62, 0 } }));
}

TEST (LiveInput, ThroughPassesNotesWhileTheTransportIsStopped)
{
    ProcessorHarness h;
    h.playHead.playing = false;
    h.processor.setUiState (LiveDocument { R"("mode":"off","through":true)", note (64, 0.01, 0.005) }.text());

    // The stopped block has no opening all-notes-off and no pattern note, just the two input
    // messages at their own samples.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (3, 50), keyUp (9, 50) }),
               (Messages { { 3, noteOn, 50, 90 }, { 9, noteOff, 50, 0 } }));
}

TEST (LiveInput, StoppingWhileKeysAreHeldEndsEveryNoteAndPlaysNothingMore)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"transpose","through":true)", note (48, 0, 1) }.text());

    // This leaves two notes sounding: the pattern's 48 moved to 50, which lasts a whole beat and
    // so outlives the block, and the copied key 62.
    h.runBlockAt (0.0, { keyDown (0, 62) });
    h.playHead.playing = false;
    auto sent = h.runBlockAt (blockBeats);
    // The order of the messages at sample 0 is left open. Sorting by the first data byte puts the
    // controller, number 123, after both pitches.
    std::sort (sent.begin(), sent.end(), [] (auto& a, auto& b) { return a.data1 < b.data1; });
    EXPECT_EQ (sent, (Messages { { 0, noteOff, 50, 0 }, { 0, noteOff, 62, 0 }, { 0, controlChange, 123, 0 } }));
    // Stopping has already ended the copied 62, so its late release must not send a second
    // note-off.
    EXPECT_EQ (h.runBlockAt (2 * blockBeats, { keyUp (5, 62) }), Messages {});
}

TEST (LiveInput, APitchOutsideMidiMovesByOctavesIntoRange)
{
    ProcessorHarness h;
    h.processor.setUiState (
        LiveDocument { R"("mode":"transpose")", note (120, 0.01, 0.005) + "," + note (10, 0.015, 0.001) }.text());

    // +67 takes 120 to 187 and 10 to 77: the first folds down five octaves, to 127.
    EXPECT_EQ (h.runBlockAt (0.0, { keyDown (0, 127) }), (Messages { allNotesOffAtStart,
                                                                     { 240, noteOn, 127, 100 },
                                                                     { 360, noteOff, 127, 0 },
                                                                     { 360, noteOn, 77, 100 },
                                                                     { 384, noteOff, 77, 0 } }));
}

// Starts are counted from beat 5. A sixteenth is a quarter beat, so the next one is at 6000
// samples; the next beat is at 24000; the next bar line is beat 8, three beats on, at 72000.
TEST (LiveTrigger, NothingSoundsUntilAKeyAndThePatternStartsAtTheQuantisePoint)
{
    // The key comes 100 samples after beat 5; the pattern's beat 0 and beat 1 then fall here.
    const std::vector<std::tuple<const char*, juce::int64>> startForQuantise { { "off", 100 },
                                                                               { "1/16", 6000 },
                                                                               { "beat", 24000 },
                                                                               { "bar", 72000 } };

    for (const auto& [quantise, start] : startForQuantise)
    {
        SCOPED_TRACE (quantise);
        ProcessorHarness h;
        h.processor.setUiState (LiveDocument { R"("mode":"trigger","quantise":")" + juce::String (quantise) + "\"",
                                               note (60, 0, 0.25) + "," + note (67, 1, 0.25) }
                                    .text());

        // 200 blocks are 102400 samples, enough to reach the latest strike expected, 72000 + 24000
        // = 96000. Key 60 is the reference and leaves the pitches as written.
        const auto strikes = strikesOver (h, 5.0, 200, { { 100, keyDown (0, 60) } });
        EXPECT_EQ (strikes, (std::vector<Strike> { { start, 60 }, { start + 24000, 67 } }));
    }
}

TEST (LiveTrigger, ReleasingTheLastKeyEndsEveryNoteAtItsSample)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"trigger","quantise":"off")", note (60, 0, 1) }.text());

    // The lower key at 20 cuts the first note and restarts the pattern an octave down. Releasing
    // 60 at 30 does nothing, since 48 still holds the pattern; only the release at 300 ends it.
    EXPECT_EQ (h.runBlockAt (3.0, { keyDown (10, 60), keyDown (20, 48), keyUp (30, 60), keyUp (300, 48) }),
               (Messages { allNotesOffAtStart,
                           { 10, noteOn, 60, 100 },
                           { 20, noteOff, 60, 0 },
                           { 20, noteOn, 48, 100 },
                           { 300, noteOff, 48, 0 },
                           { 300, controlChange, 123, 0 } }));
    EXPECT_EQ (h.runBlockAt (3.0 + blockBeats), Messages {});
}

TEST (LiveTrigger, ANewKeyWhileHeldRestartsFromTheBeginning)
{
    // The first note has ended at 120, before the second key, so no note-off is due at 200. The
    // restarted note has its full length, 200 + 120 = 320.
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"trigger","quantise":"off")", note (60, 0, 0.005) }.text());

    // The first key starts the pattern at 0; the second restarts it at 200, and being
    // the lower key it moves it down 7.
    EXPECT_EQ (h.runBlockAt (3.0, { keyDown (0, 60), keyDown (200, 53) }), (Messages { allNotesOffAtStart,
                                                                                       { 0, noteOn, 60, 100 },
                                                                                       { 120, noteOff, 60, 0 },
                                                                                       { 200, noteOn, 53, 100 },
                                                                                       { 320, noteOff, 53, 0 } }));
}

TEST (LiveTrigger, LatchKeepsThePatternUntilTheNextKeyTogglesItOff)
{
    ProcessorHarness h;
    h.processor.setUiState (
        LiveDocument { R"("mode":"trigger","quantise":"off","latch":true)", note (60, 0, 2) }.text());

    // The release at 10 would end an unlatched pattern. Here the two-beat note sounds on into the
    // next block, where the new press has something to end.
    EXPECT_EQ (h.runBlockAt (3.0, { keyDown (0, 60), keyUp (10, 60) }),
               (Messages { allNotesOffAtStart, { 0, noteOn, 60, 100 } }));
    EXPECT_TRUE (h.processor.getLiveState().latched);
    EXPECT_EQ (h.runBlockAt (3.0 + blockBeats, { keyDown (50, 60), keyUp (60, 60) }),
               (Messages { { 50, noteOff, 60, 0 }, { 50, controlChange, 123, 0 } }));
    EXPECT_FALSE (h.processor.getLiveState().sounding);
    // With the latch switched off by the press before, this one starts the pattern afresh at its
    // own sample.
    EXPECT_EQ (h.runBlockAt (3.0 + 2 * blockBeats, { keyDown (70, 60) }), (Messages { { 70, noteOn, 60, 100 } }));
}

TEST (LiveTrigger, AKeyPressedWhileStoppedStartsThePatternWithPlayback)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"trigger","quantise":"bar")", note (60, 0, 0.005) }.text());
    h.playHead.playing = false;
    // Beat 6.5 lies inside a bar. While stopped nothing is sent, but the key stays held, and
    // playback then starts the pattern at once instead of waiting for the bar line at beat 8.
    EXPECT_EQ (h.runBlockAt (6.5, { keyDown (0, 60) }), Messages {});

    h.playHead.playing = true;
    EXPECT_EQ (h.runBlockAt (6.5), (Messages { allNotesOffAtStart, { 0, noteOn, 60, 100 }, { 120, noteOff, 60, 0 } }));
}

TEST (LiveTrigger, ARestartTheHostJumpedPastHappensAtTheNextBlocksStart)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"trigger","quantise":"bar")", note (60, 0, 0.005) }.text());

    // Due at beat 8, but the host jumps far ahead first.
    EXPECT_EQ (h.runBlockAt (5.0, { keyDown (100, 60) }), (Messages { allNotesOffAtStart }));
    // Doubles near 1.0e12 are about 0.00012 beats apart, nearly three samples, yet the note must
    // still last exactly 120. Lengths therefore cannot rest on differences of host positions this
    // large.
    EXPECT_EQ (h.runBlockAt (1.0e12), (Messages { { 0, noteOn, 60, 100 }, { 120, noteOff, 60, 0 } }));
}

TEST (LiveInput, ANewListenedChannelForgetsTheHeldKeys)
{
    ProcessorHarness h;
    h.processor.setUiState (LiveDocument { R"("mode":"transpose","channel":1)", note (60, 0, 0.005) }.text());
    h.runBlockAt (0.0, { keyDown (0, 65) });
    EXPECT_EQ (h.processor.getLiveState().transposition, 5);

    // Key 65 is never released here. Its release would come on channel 1, which is no longer
    // listened to, so a key kept across the change would hold the transposition at +5 for good.
    h.processor.setUiState (LiveDocument { R"("mode":"transpose","channel":2)", note (60, 0, 0.005) }.text());
    h.runBlockAt (blockBeats);
    const auto state = h.processor.getLiveState();
    EXPECT_EQ (state.heldKeys, 0);
    EXPECT_EQ (state.transposition, 0);
}
} // namespace
