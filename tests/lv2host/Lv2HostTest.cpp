// Plays the built LV2 bundle in a host of our own that sends the transport the way
// Ardour 7 and jalv do: time:Position objects with bar, beat in bar, metre, tempo,
// speed and frame but no time:beat, and only when the transport starts or relocates.
// Every note-on must land on the exact sample where its beat falls.
#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>

namespace
{
struct PatternNote
{
    int pitch;
    double startBeat;
    double durationBeats;
    int velocity;
};

/** A 4-bar loop whose notes sit off the beat grid. */
const std::vector<PatternNote> loopNotes { { 60, 0.5, 0.5, 100 }, { 64, 5.75, 1.0, 90 }, { 67, 13.25, 2.5, 80 } };
constexpr double loopBeats = 16.0;

/** The document of a pattern of these notes; `live` holds the members of its live input
    settings. */
std::string uiDocument (const std::vector<PatternNote>& notes, const std::string& live = "")
{
    std::ostringstream json;
    json << R"({"v":1,"settings":{"part":"lead","snap":false,"live":{)" << live
         << R"(}},"pattern":{"name":"Loop","bars":4,"notes":[)";

    for (size_t i = 0; i < notes.size(); ++i)
        json << (i == 0 ? "" : ",") << R"({"p":)" << notes[i].pitch << R"(,"s":)" << notes[i].startBeat << R"(,"d":)"
             << notes[i].durationBeats << R"(,"v":)" << notes[i].velocity << "}";

    json << R"(]},"midiOut":true})";
    return json.str();
}

std::string xmlAttributeText (const std::string& text)
{
    std::string escaped;

    for (const auto c : text)
    {
        switch (c)
        {
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
                break;
        }
    }

    return escaped;
}

/** JUCE's own base-64 text of a memory block: the byte count, a dot, then six bits per
    character from JUCE's alphabet, taken from the lowest bits up. */
std::string juceBase64 (const std::vector<std::uint8_t>& bytes)
{
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto numBits = bytes.size() * 8;
    auto text = std::to_string (bytes.size()) + ".";

    for (size_t firstBit = 0; firstBit < numBits; firstBit += 6)
    {
        auto value = 0;

        for (size_t bit = firstBit; bit < std::min (firstBit + 6, numBits); ++bit)
            value |= ((bytes[bit / 8] >> (bit % 8)) & 1) << (bit - firstBit);

        text += alphabet[value];
    }

    return text;
}

/** The state property JUCE's LV2 wrapper stores for the plug-in: the plug-in's block (an
    XML document behind JUCE's magic number and length) as JUCE base-64 text. */
std::string pluginStateText (const std::string& document)
{
    const auto xml = R"(<?xml version="1.0" encoding="UTF-8"?> <Lumeno version="1.0.0" ui=")" +
                     xmlAttributeText (document) + R"("/>)";
    std::vector<std::uint8_t> block;

    for (const auto word : { std::uint32_t { 0x21324356 }, static_cast<std::uint32_t> (xml.size()) })
        for (auto shift = 0; shift < 32; shift += 8)
            block.push_back (static_cast<std::uint8_t> (word >> shift));

    block.insert (block.end(), xml.begin(), xml.end());
    block.push_back (0);
    return juceBase64 (block);
}

struct NoteOn
{
    std::int64_t sample;
    int pitch;

    bool operator== (const NoteOn&) const = default;
    friend std::ostream& operator<< (std::ostream& out, const NoteOn& n)
    {
        return out << "note " << n.pitch << " at " << n.sample;
    }
};

/** What the plug-in sent, with the host sample at which each block began. */
struct Heard
{
    std::int64_t blockStart;
    SentMidi midi;

    bool isNoteOn() const { return midi.bytes.size() == 3 && (midi.bytes[0] & 0xf0) == 0x90 && midi.bytes[2] > 0; }
};

/** Where one beat falls: beat `beat` is at host sample `sample`. */
struct Anchor
{
    double beat;
    std::int64_t sample;
};

/** The host's side of a session: one instance of the bundle under test with the loop
    pattern restored into it, and a sample counter that runs with the blocks. */
class Session
{
public:
    Session (double sampleRateIn, float bpmIn, std::uint32_t blockLengthIn,
             const std::vector<PatternNote>& notesIn = loopNotes, const std::string& live = "") :
        host (LUMENO_LV2_BUNDLE, sampleRateIn, blockLengthIn),
        notes (notesIn),
        sampleRate (sampleRateIn),
        bpm (bpmIn),
        blockLength (blockLengthIn)
    {
        EXPECT_EQ (host.getError(), "");
        EXPECT_TRUE (host.restoreStateProperty (host.getPluginUri() + ":StateString",
                                                pluginStateText (uiDocument (notes, live))));
    }

    double samplesPerBeat() const { return 60.0 * sampleRate / bpm; }

    /** A position as Ardour sends it, for a beat in 4/4, at the current sample. */
    TransportPosition positionAt (double beat, float speed = 1.0f) const
    {
        TransportPosition position;
        position.bar = static_cast<std::int64_t> (std::floor (beat / 4.0));
        position.barBeat = static_cast<float> (beat - 4.0 * static_cast<double> (position.bar));
        position.beatsPerMinute = bpm;
        position.speed = speed;
        position.frame = now;
        return position;
    }

    /** Runs blocks for `frames` frames; the first block carries the position if given,
        at its frame `positionFrame`. */
    void play (std::int64_t frames, std::optional<TransportPosition> position = {}, std::uint32_t positionFrame = 0)
    {
        for (std::int64_t left = frames; left > 0;)
        {
            const auto length = static_cast<std::uint32_t> (std::min<std::int64_t> (left, blockLength));

            for (auto& midi : host.run (length, position, positionFrame, inputDuring (length)))
                heard.push_back ({ now, std::move (midi) });

            position.reset();
            now += length;
            left -= length;
        }
    }

    /** Hands a MIDI message to the plug-in's input at a host sample still to come. */
    void sendInputAt (std::int64_t sample, std::vector<std::uint8_t> bytes)
    {
        input.push_back ({ sample, std::move (bytes) });
    }

    /** The input messages of the block of `length` frames starting now, in frame order. */
    std::vector<SentMidi> inputDuring (std::uint32_t length) const
    {
        std::vector<SentMidi> block;
        for (const auto& [sample, bytes] : input)
            if (sample >= now && sample < now + length)
                block.push_back ({ static_cast<std::uint32_t> (sample - now), bytes });

        std::stable_sort (block.begin(), block.end(), [] (const auto& a, const auto& b) { return a.frame < b.frame; });
        return block;
    }

    std::vector<NoteOn> noteOns() const
    {
        std::vector<NoteOn> found;

        for (const auto& h : heard)
            if (h.isNoteOn())
                found.push_back ({ h.blockStart + h.midi.frame, h.midi.bytes[1] });

        return found;
    }

    /** The note-ons of the loop, starting at the anchor, whose samples lie before `end`,
        with the host's beats passing at `speed` times its tempo. */
    std::vector<NoteOn> expectedNoteOns (Anchor anchor, std::int64_t end, double speed = 1.0) const
    {
        std::vector<NoteOn> expected;
        const auto samplesPerPlayedBeat = samplesPerBeat() / speed;

        for (auto pass = std::floor (anchor.beat / loopBeats);; ++pass)
        {
            if (anchor.sample + (pass * loopBeats - anchor.beat) * samplesPerPlayedBeat >= static_cast<double> (end))
                return expected;

            for (const auto& note : notes)
            {
                const auto offset = (pass * loopBeats + note.startBeat - anchor.beat) * samplesPerPlayedBeat;
                const auto sample = anchor.sample + static_cast<std::int64_t> (std::floor (offset));

                if (offset < 0.0 || sample >= end)
                    continue;

                // Where a note falls exactly on a sample, rounding may go either way: the
                // cases keep clear of that.
                const auto fraction = offset - std::floor (offset);
                EXPECT_TRUE (fraction > 1.0e-6 && fraction < 1.0 - 1.0e-6) << "note on a sample boundary at " << sample;

                expected.push_back ({ sample, note.pitch });
            }
        }
    }

    Lv2Host host;
    std::vector<PatternNote> notes;
    double sampleRate;
    float bpm;
    std::uint32_t blockLength;
    std::int64_t now = 0;
    std::vector<Heard> heard;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> input;
};

TEST (Lv2Host, LoadsThePluginFromTheBundle)
{
    Session session (48000.0, 120.0f, 512);
    ASSERT_EQ (session.host.getError(), "");
    EXPECT_EQ (session.host.getPluginUri(), "https://lumeno.audio/plugins/lumeno-midi");
}

// One note at beat 0 of a 4-bar loop, 120 BPM at 48 kHz: one beat is 24000 samples.
// The transport starts at beat 0; after a short first block the blocks are 512 long, so
// one block begins at beat 15.9925 (sample 383820) and must hold the loop's second
// note-on at frame 180.
TEST (Lv2Host, PlaysTheWorkedExampleAtTheExactSample)
{
    const std::vector<PatternNote> oneNote { { 60, 0.0, 0.5, 100 } };
    Session session (48000.0, 120.0f, 512, oneNote);
    session.play (332, session.positionAt (0.0));
    session.play (383820 - 332 + 512);

    EXPECT_EQ (session.noteOns(), (std::vector<NoteOn> { { 0, 60 }, { 384000, 60 } }));

    std::vector<Heard> lastBlock;

    for (const auto& h : session.heard)
        if (h.blockStart == 383820)
            lastBlock.push_back (h);

    ASSERT_EQ (lastBlock.size(), 1u);
    EXPECT_EQ (lastBlock[0].midi.frame, 180u);
    EXPECT_EQ (lastBlock[0].midi.bytes, (std::vector<std::uint8_t> { 0x90, 60, 100 }));
}

struct LoopCase
{
    const char* name;
    float bpm;
    double sampleRate;
    std::uint32_t blockLength;

    friend std::ostream& operator<< (std::ostream& out, const LoopCase& c) { return out << c.name; }
};

class LoopsAfterOnePosition : public testing::TestWithParam<LoopCase>
{
};

// Only the transport start carries a position; every pass of the loop after it, over
// more than 20 seconds of blocks, must still land on its exact sample.
TEST_P (LoopsAfterOnePosition, EveryPassLandsOnItsSample)
{
    const auto& c = GetParam();
    Session session (c.sampleRate, c.bpm, c.blockLength);
    const auto end = static_cast<std::int64_t> (6 * loopBeats * session.samplesPerBeat());
    ASSERT_GT (end, static_cast<std::int64_t> (20 * c.sampleRate));

    session.play (end, session.positionAt (0.0));

    const auto expected = session.expectedNoteOns ({ 0.0, 0 }, end);
    EXPECT_EQ (expected.size(), 6 * loopNotes.size());
    EXPECT_EQ (session.noteOns(), expected);
}

INSTANTIATE_TEST_SUITE_P (Lv2Host, LoopsAfterOnePosition,
                          testing::Values (LoopCase { "At123Bpm48kHz", 123.0f, 48000.0, 512 },
                                           LoopCase { "At137Bpm44kHz", 137.0f, 44100.0, 256 },
                                           LoopCase { "At174AndAHalfBpm96kHz", 174.5f, 96000.0, 1024 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct MetreCase
{
    const char* name;
    TransportPosition position;
    double quarterNotes;

    friend std::ostream& operator<< (std::ostream& out, const MetreCase& c) { return out << c.name; }
};

TransportPosition barPosition (std::int64_t bar, float barBeat, float beatsPerBar, std::optional<std::int32_t> beatUnit)
{
    TransportPosition position;
    position.bar = bar;
    position.barBeat = barBeat;
    position.beatsPerBar = beatsPerBar;
    position.beatUnit = beatUnit;
    position.beatsPerMinute = 123.0f;
    return position;
}

TransportPosition withBeat (TransportPosition position, double beat)
{
    position.beat = beat;
    return position;
}

class StartsWhereTheHostIs : public testing::TestWithParam<MetreCase>
{
};

// The position in quarter notes is (bar × beats per bar + beat in bar) × 4 / beat unit;
// a host that sends time:beat is taken at its word.
TEST_P (StartsWhereTheHostIs, FromBarAndBeatInBar)
{
    const auto& c = GetParam();
    Session session (48000.0, 123.0f, 512);
    const auto end = static_cast<std::int64_t> (20 * session.samplesPerBeat());

    session.play (end, c.position);

    EXPECT_EQ (session.noteOns(), session.expectedNoteOns ({ c.quarterNotes, 0 }, end));
}

INSTANTIATE_TEST_SUITE_P (
    Lv2Host, StartsWhereTheHostIs,
    testing::Values (MetreCase { "FourFour", barPosition (2, 1.5f, 4.0f, 4), 9.5 },
                     MetreCase { "ThreeFour", barPosition (3, 0.25f, 3.0f, 4), 9.25 },
                     MetreCase { "SixEight", barPosition (1, 2.0f, 6.0f, 8), 4.0 },
                     MetreCase { "SevenEight", barPosition (2, 5.5f, 7.0f, 8), 9.75 },
                     MetreCase { "TwoTwo", barPosition (1, 1.25f, 2.0f, 2), 6.5 },
                     MetreCase { "NoBeatUnitMeansQuarters", barPosition (1, 0.75f, 4.0f, std::nullopt), 4.75 },
                     MetreCase { "TimeBeatWins", withBeat (barPosition (0, 0.0f, 4.0f, 4), 6.5), 6.5 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct RelocationCase
{
    const char* name;
    std::int64_t blocksBefore;
    double jumpTo;

    friend std::ostream& operator<< (std::ostream& out, const RelocationCase& c) { return out << c.name; }
};

class Relocates : public testing::TestWithParam<RelocationCase>
{
};

// A new position while playing moves playback at once: from the block that carries it,
// every note-on follows the new position and none the old one.
TEST_P (Relocates, AtTheBlockThatCarriesTheNewPosition)
{
    const auto& c = GetParam();
    Session session (48000.0, 123.0f, 512);
    const auto jumpSample = c.blocksBefore * 512;
    const auto end = jumpSample + static_cast<std::int64_t> (20 * session.samplesPerBeat());

    session.play (jumpSample, session.positionAt (0.0));
    session.play (end - jumpSample, session.positionAt (c.jumpTo));

    auto expected = session.expectedNoteOns ({ 0.0, 0 }, jumpSample);
    const auto afterJump = session.expectedNoteOns ({ c.jumpTo, jumpSample }, end);
    expected.insert (expected.end(), afterJump.begin(), afterJump.end());
    EXPECT_EQ (session.noteOns(), expected);
}

INSTANTIATE_TEST_SUITE_P (Lv2Host, Relocates,
                          testing::Values (RelocationCase { "Forward", 200, 9.5 },
                                           RelocationCase { "BackToTheLoopStart", 1000, 0.25 },
                                           RelocationCase { "IntoTheSecondPass", 300, 29.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct InsideABlockCase
{
    const char* name;
    double beat;
    std::uint32_t frame;

    friend std::ostream& operator<< (std::ostream& out, const InsideABlockCase& c) { return out << c.name; }
};

class APositionInsideABlock : public testing::TestWithParam<InsideABlockCase>
{
};

// A host may send the position at any frame of a block: the beat it gives falls on that
// frame, so every note-on lands where the position puts it, not that many frames early.
TEST_P (APositionInsideABlock, HoldsFromItsFrame)
{
    const auto& c = GetParam();
    Session session (48000.0, 123.0f, 512);
    const auto end = static_cast<std::int64_t> (20 * session.samplesPerBeat());

    auto position = session.positionAt (c.beat);
    position.frame += c.frame;
    session.play (end, position, c.frame);

    EXPECT_EQ (session.noteOns(), session.expectedNoteOns ({ c.beat, c.frame }, end));
}

INSTANTIATE_TEST_SUITE_P (Lv2Host, APositionInsideABlock,
                          testing::Values (InsideABlockCase { "AtFrame100", 9.5, 100 },
                                           InsideABlockCase { "StartingTheTransportAtFrame100", 0.0, 100 },
                                           InsideABlockCase { "AtTheBlocksLastFrame", 0.25, 511 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct SpeedCase
{
    const char* name;
    float speed;

    friend std::ostream& operator<< (std::ostream& out, const SpeedCase& c) { return out << c.name; }
};

class PlaysAtTheHostsSpeed : public testing::TestWithParam<SpeedCase>
{
};

// With time:speed s the host's beats pass s times as fast as its tempo says: each note-on
// lands once, on the sample where the moving position reaches its beat (at 0.5× a note
// struck twice, at 2× one missed, would show here).
TEST_P (PlaysAtTheHostsSpeed, EveryNoteOnceOnItsSample)
{
    const auto& c = GetParam();
    Session session (48000.0, 123.0f, 512);
    const auto end = static_cast<std::int64_t> (2 * loopBeats * session.samplesPerBeat() / c.speed);

    session.play (end, session.positionAt (0.0, c.speed));

    const auto expected = session.expectedNoteOns ({ 0.0, 0 }, end, c.speed);
    EXPECT_EQ (expected.size(), 2 * loopNotes.size());
    EXPECT_EQ (session.noteOns(), expected);
}

INSTANTIATE_TEST_SUITE_P (Lv2Host, PlaysAtTheHostsSpeed,
                          testing::Values (SpeedCase { "HalfSpeed", 0.5f }, SpeedCase { "DoubleSpeed", 2.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Without any time:Position the plug-in cannot know where the host is, so it stays
// silent; the first position then starts it where that position says.
TEST (Lv2Host, AHostThatSendsNoPositionGetsNoNotes)
{
    Session session (48000.0, 123.0f, 512);
    session.play (2000 * 512);
    EXPECT_TRUE (session.heard.empty());

    const auto start = session.now;
    const auto end = start + static_cast<std::int64_t> (20 * session.samplesPerBeat());
    session.play (end - start, session.positionAt (0.0));
    EXPECT_EQ (session.noteOns(), session.expectedNoteOns ({ 0.0, start }, end));
}

struct StopCase
{
    const char* name;
    std::int64_t blocksPlaying;
    std::vector<std::vector<std::uint8_t>> sentOnStop;

    friend std::ostream& operator<< (std::ostream& out, const StopCase& c) { return out << c.name; }
};

class Stops : public testing::TestWithParam<StopCase>
{
};

// Speed 0 is a stopped transport: the first stopped block ends the sounding notes,
// and nothing follows however long the host stays stopped.
TEST_P (Stops, EndsTheNotesAndSendsNothingMore)
{
    const auto& c = GetParam();
    Session session (48000.0, 123.0f, 512);

    if (c.blocksPlaying > 0)
        session.play (c.blocksPlaying * 512, session.positionAt (0.0));

    const auto stopSample = session.now;
    session.play (2000 * 512, session.positionAt (static_cast<double> (stopSample) / session.samplesPerBeat(), 0.0f));

    std::vector<std::vector<std::uint8_t>> sentOnStop;

    for (const auto& h : session.heard)
    {
        if (h.blockStart < stopSample)
            continue;

        EXPECT_EQ (h.blockStart, stopSample) << "sent while stopped";
        EXPECT_EQ (h.midi.frame, 0u);
        sentOnStop.push_back (h.midi.bytes);
    }

    EXPECT_EQ (sentOnStop, c.sentOnStop);
}

// 34 blocks end at beat 0.74, inside the first note (beats 0.5 to 1).
INSTANTIATE_TEST_SUITE_P (Lv2Host, Stops,
                          testing::Values (StopCase { "WhileANoteSounds", 34, { { 0x80, 60, 0 }, { 0xb0, 123, 0 } } },
                                           StopCase { "FromTheStart", 0, {} }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// A key held in the transport's path transposes the loop's notes that start while it
// is held, from the very sample it comes on, through the host's atom input.
TEST (Lv2Host, ALiveKeyTransposesFromItsSample)
{
    Session session (48000.0, 123.0f, 512, loopNotes, R"("mode":"transpose")");
    const auto keyDown = static_cast<std::int64_t> (3.0 * session.samplesPerBeat()) + 17;
    const auto keyUp = static_cast<std::int64_t> (10.0 * session.samplesPerBeat()) + 5;
    session.sendInputAt (keyDown, { 0x90, 62, 90 });
    session.sendInputAt (keyUp, { 0x80, 62, 0 });

    const auto end = static_cast<std::int64_t> (loopBeats * session.samplesPerBeat());
    session.play (end, session.positionAt (0.0));

    auto expected = session.expectedNoteOns ({ 0.0, 0 }, end);
    ASSERT_EQ (expected.size(), 3u);
    expected[1].pitch += 2; // 64 at beat 5.75 starts while D is held
    EXPECT_EQ (session.noteOns(), expected);
}

// In Trigger mode with the beat as quantise point, a key at beat 2.3 starts the loop
// from its beginning at beat 3; releasing it at beat 15 ends the notes there.
TEST (Lv2Host, ALiveKeyRestartsThePatternOnTheNextBeat)
{
    Session session (48000.0, 123.0f, 512, loopNotes, R"("mode":"trigger","quantise":"beat")");
    const auto sampleOfBeat = [&] (double beat) { return static_cast<std::int64_t> (beat * session.samplesPerBeat()); };
    session.sendInputAt (sampleOfBeat (2.3), { 0x90, 60, 90 });
    session.sendInputAt (sampleOfBeat (15.0), { 0x80, 60, 0 });

    const auto end = sampleOfBeat (20.0);
    session.play (end, session.positionAt (0.0));

    // The loop's beat 0 lies at the host's beat 3; nothing of the pass before it sounds.
    auto expected = session.expectedNoteOns ({ -3.0, 0 }, sampleOfBeat (15.0));
    std::erase_if (expected, [&] (const NoteOn& note) { return note.sample < sampleOfBeat (3.0); });
    ASSERT_EQ (expected.size(), 2u);
    EXPECT_EQ (session.noteOns(), expected);

    std::vector<std::uint8_t> lastMessage;
    for (const auto& h : session.heard)
        if (h.blockStart + h.midi.frame == sampleOfBeat (15.0))
            lastMessage = h.midi.bytes;

    EXPECT_EQ (lastMessage, (std::vector<std::uint8_t> { 0xb0, 123, 0 }));
}
} // namespace
