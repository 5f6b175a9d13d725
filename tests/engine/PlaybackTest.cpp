/*
 * Drives the processor one audio block at a time from a scripted play head and compares the MIDI
 * it sends, message by message and in order, with lists worked out by hand. A test gives the
 * processor a document, places the transport on a beat and runs a block of 512 samples. Sounding
 * notes and the playing state carry over between blocks, so an early call whose result is dropped
 * still matters: it strikes the note or uses up the opening All Notes Off that later expectations
 * leave out.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Messages = std::vector<SentMessage>;

// Controller 123 on the first MIDI channel, at sample 0. It is expected when playback begins, and
// also after the note-offs when playback stops or the pattern changes.
const SentMessage allNotesOffAtStart { 0, controlChange, 123, 0 };

// At 120 BPM and 48 kHz one beat lasts 24000 samples.
constexpr double samplesPerBeat = 24000.0;
// Length of one harness block, 512 / 24000 = about 0.0213 beats. It must match the harness's
// default block size, because tests add or subtract it to make blocks meet exactly.
constexpr double blockBeats = 512.0 / samplesPerBeat;

// Four bars make a 16-beat loop, so the note at beat 0 strikes again at 16, which is 0.0075 beats
// or 180 samples into the first block. Its end at 16.5 is 0.01 beats or 240 samples after 16.49.
// The jump to 16.49 sends nothing by itself, as the transport keeps playing.
TEST (Playback, WorkedExampleStrikesTheNoteAtSample180AndEndsItAtBeat16Point5)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 0.5, 100 } }));

    EXPECT_EQ (h.runBlockAt (15.9925), (Messages { allNotesOffAtStart, { 180, noteOn, 60, 100 } }));
    EXPECT_EQ (h.runBlockAt (15.9925 + blockBeats), Messages {});
    EXPECT_EQ (h.runBlockAt (16.49), (Messages { { 240, noteOff, 60, 0 } }));
    EXPECT_DOUBLE_EQ (h.processor.getTransportBpm(), 120.0);
    EXPECT_TRUE (h.processor.isTransportPlaying());
}

// A block includes its start beat and excludes its end beat. The first block ends exactly at beat
// 1, so the note must wait for the second and not sound twice.
TEST (Playback, AnEventOnTheBlockStartBelongsToThatBlockOnly)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 62, 1, 0.5, 90 } }));

    EXPECT_EQ (h.runBlockAt (1.0 - blockBeats), (Messages { allNotesOffAtStart }));
    EXPECT_EQ (h.runBlockAt (1.0), (Messages { { 0, noteOn, 62, 90 } }));
}

TEST (Playback, BackToBackNotesOfOnePitchEndBeforeTheyStrikeAgain)
{
    ProcessorHarness h;
    // The later note is listed first, so the result can't depend on the notes arriving in order of
    // start.
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 2, 2, 90 }, { 60, 0, 2, 100 } }));

    h.runBlockAt (0.0);
    EXPECT_EQ (h.runBlockAt (2.0), (Messages { { 0, noteOff, 60, 0 }, { 0, noteOn, 60, 90 } }));
}

// The note would run from beat 12 to 20, but the 16-beat loop cuts it at 16.
TEST (Playback, ANoteLongerThanTheLoopEndsAtTheLoopBoundary)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 48, 12, 8, 100 } }, 4));

    h.runBlockAt (12.0);
    // Beat 16 lies 0.0075 beats (180 samples) into this block.
    EXPECT_EQ (h.runBlockAt (15.9925), (Messages { { 180, noteOff, 48, 0 } }));
}

// The note is dropped on intake, which leaves an empty pattern. That is why even the opening All
// Notes Off is absent, both at beat 1 and one pass later at 17.
TEST (Playback, AZeroLengthNotePlaysNothing)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 1, 0, 100 } }));

    EXPECT_TRUE (h.processor.getPatternSnapshot()->notes.empty());
    EXPECT_EQ (h.runBlockAt (1.0), Messages {});
    EXPECT_EQ (h.runBlockAt (17.0), Messages {});
}

TEST (Playback, DropsPitchesOutsideMidiAndKeepsVelocitiesInRange)
{
    ProcessorHarness h;
    h.processor.setUiState (
        ProcessorHarness::documentWith ({ { 60, 0, 1, 0 }, { 61, 0, 1, 200 }, { -5, 0, 1, 100 }, { 130, 0, 1, 100 } }));

    // Events equal in offset and kind may go out in any order.
    auto sent = h.runBlockAt (0.0);
    // Sorting starts at the second message, so the All Notes Off still has to come first.
    std::sort (sent.begin() + 1, sent.end(), [] (auto& a, auto& b) { return a.data1 < b.data1; });
    EXPECT_EQ (sent, (Messages { allNotesOffAtStart, { 0, noteOn, 60, 1 }, { 0, noteOn, 61, 127 } }));
}

TEST (Playback, ACountInStartsNoNoteBeforeBeatZero)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 15.99, 0.5, 100 } }));

    // Pass -1 would strike this note at beat -0.01.
    EXPECT_EQ (h.runBlockAt (-0.02), (Messages { allNotesOffAtStart }));
}

TEST (Playback, StoppingEndsSoundingNotesOnce)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 }, { 64, 0, 4, 100 } }));
    h.runBlockAt (0.0);

    h.playHead.playing = false;
    // Each sounding pitch gets its own note-off before the All Notes Off. The repeated block then
    // sends nothing, because the stop has already been handled.
    EXPECT_EQ (h.runBlockAt (0.5), (Messages { { 0, noteOff, 60, 0 }, { 0, noteOff, 64, 0 }, allNotesOffAtStart }));
    EXPECT_EQ (h.runBlockAt (0.5), Messages {});
    EXPECT_FALSE (h.processor.isTransportPlaying());
}

TEST (Playback, EveryFailingRenderConditionActsLikeAStop)
{
    const std::vector<std::pair<const char*, std::function<void (ProcessorHarness&)>>> failures {
        { "switch off",
          [] (ProcessorHarness& h) {
              h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }, 4, false));
          } },
        { "no tempo", [] (ProcessorHarness& h) { h.playHead.bpm.reset(); } },
        { "absurd tempo", [] (ProcessorHarness& h) { h.playHead.bpm = 1.0e9; } },
        { "infinite tempo", [] (ProcessorHarness& h) { h.playHead.bpm = std::numeric_limits<double>::infinity(); } },
        { "NaN tempo", [] (ProcessorHarness& h) { h.playHead.bpm = std::numeric_limits<double>::quiet_NaN(); } },
        { "no beat position", [] (ProcessorHarness& h) { h.playHead.ppq.reset(); } },
        { "no position at all", [] (ProcessorHarness& h) { h.playHead.reportsPosition = false; } },
        { "empty pattern", [] (ProcessorHarness& h) { h.processor.setUiState (ProcessorHarness::documentWith ({})); } },
    };

    for (const auto& [name, fail] : failures)
    {
        SCOPED_TRACE (name);
        ProcessorHarness h;
        h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));
        h.runBlockAt (0.0);

        // The beat is set before the failure is applied, and runBlock is used below, because
        // runBlockAt would write the beat again and undo the "no beat position" case.
        h.playHead.ppq = 0.5;
        fail (h);
        EXPECT_EQ (h.runBlock(), (Messages { { 0, noteOff, 60, 0 }, allNotesOffAtStart }));
        EXPECT_EQ (h.runBlock(), Messages {});
    }
}

TEST (Playback, ANewPatternWhilePlayingEndsTheOldNotesFirst)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));
    h.runBlockAt (0.0);

    h.processor.setUiState (ProcessorHarness::documentWith ({ { 72, 1, 1, 110 }, { 74, 5, 1, 110 } }));
    // All three messages share sample 0, so their order matters: an All Notes Off after the new
    // note-on would silence pitch 72.
    EXPECT_EQ (h.runBlockAt (1.0), (Messages { { 0, noteOff, 60, 0 }, allNotesOffAtStart, { 0, noteOn, 72, 110 } }));
    EXPECT_EQ (h.runBlockAt (1.0 + blockBeats), Messages {});
}

TEST (Playback, APatternChangedWhileStoppedGivesOneAllNotesOffAtStart)
{
    ProcessorHarness h;
    h.playHead.playing = false;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 1, 100 } }));
    EXPECT_EQ (h.runBlockAt (0.0), Messages {});

    h.processor.setUiState (ProcessorHarness::documentWith ({ { 62, 0, 1, 100 } }));
    h.playHead.playing = true;
    EXPECT_EQ (h.runBlockAt (0.0), (Messages { allNotesOffAtStart, { 0, noteOn, 62, 100 } }));
    EXPECT_EQ (h.runBlockAt (blockBeats), Messages {});
}

// Preparing again must not forget which notes sound, or pitch 60 would get no note-off when the
// host stops.
TEST (Playback, TheFirstBlockAfterAPrepareEndsTheNotesSoundingBeforeIt)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));
    h.runBlockAt (0.0);

    // A host changing the sample rate prepares again, then stops.
    h.processor.prepareToPlay (44100.0, 256);
    h.playHead.playing = false;
    EXPECT_EQ (h.runBlockAt (0.5), (Messages { { 0, noteOff, 60, 0 }, allNotesOffAtStart }));
    EXPECT_EQ (h.runBlockAt (0.6), Messages {});
}

// No block has run, so the processor owes no note-offs and the stop stays silent.
TEST (Playback, APrepareWithNothingSoundingSendsNothing)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));
    h.processor.prepareToPlay (48000.0, 512);
    h.playHead.playing = false;
    EXPECT_EQ (h.runBlockAt (0.5), Messages {});
}

TEST (Playback, WithoutAPlayHeadNothingRendersAndTheTransportReadsZero)
{
    ProcessorHarness h;
    h.processor.setPlayHead (nullptr);
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));

    EXPECT_EQ (h.runBlock(), Messages {});
    EXPECT_DOUBLE_EQ (h.processor.getTransportBpm(), 0.0);
    EXPECT_FALSE (h.processor.isTransportPlaying());
}

// A tempo of 1000 is still reported as it is, while 1000.5 already reads as zero, as do infinite
// and NaN tempos.
TEST (Playback, TheReportedTempoIsZeroWhenTheHostsTempoIsUnusable)
{
    const std::vector<std::pair<double, double>> reportedForHostTempo {
        { 1000.0, 1000.0 },
        { 1000.5, 0.0 },
        { 1.0e9, 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };

    for (const auto& [hostTempo, reported] : reportedForHostTempo)
    {
        SCOPED_TRACE (hostTempo);
        ProcessorHarness h;
        h.playHead.bpm = hostTempo;
        h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 4, 100 } }));
        h.runBlockAt (0.0);
        EXPECT_EQ (h.processor.getTransportBpm(), reported);
    }
}

TEST (Playback, OutputIsSilentAndIncomingMidiIsDropped)
{
    ProcessorHarness h;
    // The note waits at beat 8, far from the block at beat 0, so the opening All Notes Off is the
    // sole message expected.
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 8, 1, 100 } }));
    h.buffer.setSample (0, 10, 0.5f);
    h.buffer.setSample (1, 20, -0.5f);

    h.midi.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 5);
    // Calls processBlock directly because runBlock clears the MIDI buffer first and would remove
    // the incoming note.
    h.processor.processBlock (h.buffer, h.midi);

    EXPECT_EQ (h.sentMessages(), (Messages { allNotesOffAtStart }));
    EXPECT_EQ (h.buffer.getMagnitude (0, h.blockSize), 0.0f);
}

TEST (Playback, LoopsAnchoredAtTheHostsBeatZero)
{
    ProcessorHarness h;
    h.processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0.5, 0.25, 100 } }, 2));

    // Pass 3 of an 8-beat loop starts at beat 24, so the note strikes at 24.5.
    h.runBlockAt (24.5 - blockBeats);
    EXPECT_EQ (h.runBlockAt (24.5), (Messages { { 0, noteOn, 60, 100 } }));
    EXPECT_EQ (h.runBlockAt (24.75), (Messages { { 0, noteOff, 60, 0 } }));
}
} // namespace
