// What a stack of layers and swing sound like through both formats: every sounding layer
// plays on its own channel and loops its own length from beat 0, swung notes start late
// by the document's swing, and the stop ends every channel that played.
#include "BlockPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace host
{
namespace
{
constexpr double tempo = 140.0;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 100;

/** A layer as the plug-in must play it: its channel, its loop in beats, its notes unswung. */
struct ExpectedLayer
{
    int channel;
    double loopBeats;
    std::vector<DocumentNote> notes;
};

struct StackCase
{
    const char* name;
    const char* document;
    double swing;
    std::vector<ExpectedLayer> layers;
};

/** A note on an off-sixteenth starts swing / 12 beats late and keeps its end, unless it
    is too short for that; written out here on its own so that a fault in the plug-in's
    rule cannot hide in a shared one. */
DocumentNote swung (DocumentNote note, double swing)
{
    if (std::abs (std::fmod (note.startBeat, 0.5) - 0.25) > 0.001)
        return note;

    const auto delay = swing / 12.0;
    note.startBeat += delay;
    note.durationBeats = std::max (note.durationBeats - delay, std::min (note.durationBeats, 1.0 / 32.0));
    return note;
}

bool comesBefore (const TimedMessage& a, const TimedMessage& b)
{
    return std::make_tuple (a.sample, ! a.isNoteOff(), a.status, a.data1) <
           std::make_tuple (b.sample, ! b.isNoteOff(), b.status, b.data1);
}

std::vector<TimedMessage> sorted (std::vector<TimedMessage> messages)
{
    std::sort (messages.begin(), messages.end(), comesBefore);
    return messages;
}

/** The note messages, channels included, that the case's layers make from sample 0 up to `endSample`. */
std::vector<TimedMessage> expectedNoteMessages (const StackCase& stackCase, juce::int64 endSample)
{
    std::vector<TimedMessage> expected;
    const auto add = [&] (double beat, int status, int pitch, int velocity)
    {
        const auto sample = sampleHoldingBeat (beat, tempo, sampleRate);
        if (sample < endSample)
            expected.push_back ({ sample, (juce::uint8) status, (juce::uint8) pitch, (juce::uint8) velocity });
    };

    for (const auto& layer : stackCase.layers)
    {
        for (int pass = 0; sampleHoldingBeat (pass * layer.loopBeats, tempo, sampleRate) < endSample; ++pass)
        {
            const auto passStart = pass * layer.loopBeats;

            for (const auto& unswung : layer.notes)
            {
                const auto note = swung (unswung, stackCase.swing);
                const auto end = std::min (layer.loopBeats, note.startBeat + note.durationBeats);
                add (passStart + note.startBeat, 0x90 | (layer.channel - 1), note.pitch, note.velocity);
                add (passStart + end, 0x80 | (layer.channel - 1), note.pitch, 0);
            }
        }
    }

    return sorted (expected);
}

const StackCase stackCases[] {
    { "TwoLayers",
      R"({"v":1,"settings":{"swing":0},"pattern":{"name":"A","bars":2,"notes":[{"p":60,"s":0,"d":0.5,"v":100}]},)"
      R"("stack":{"progression":[0,5,3,4],"layers":[)"
      R"({"pattern":{"name":"A","bars":2,"notes":[{"p":60,"s":0,"d":0.5,"v":100},{"p":67,"s":6.5,"d":1,"v":90}]},"channel":1,"muted":false,"solo":false},)"
      R"({"pattern":{"name":"B","bars":2,"notes":[{"p":36,"s":0.25,"d":0.25,"v":110},{"p":38,"s":3,"d":1,"v":80}]},"channel":10,"muted":false,"solo":false}],)"
      R"("selected":0},"midiOut":true})",
      0.0,
      { { 1, 8.0, { { 60, 0.0, 0.5, 100 }, { 67, 6.5, 1.0, 90 } } },
        { 10, 8.0, { { 36, 0.25, 0.25, 110 }, { 38, 3.0, 1.0, 80 } } } } },
    { "SwungPattern",
      R"({"v":1,"settings":{"swing":0.6},"pattern":{"name":"S","bars":2,"notes":[)"
      R"({"p":60,"s":0,"d":0.25,"v":100},{"p":62,"s":0.25,"d":0.25,"v":90},{"p":64,"s":1.75,"d":0.5,"v":80},)"
      R"({"p":65,"s":2.25,"d":0.02,"v":70},{"p":67,"s":3.5,"d":0.25,"v":60}]},"midiOut":true})",
      0.6,
      { { 1,
          8.0,
          { { 60, 0.0, 0.25, 100 },
            { 62, 0.25, 0.25, 90 },
            { 64, 1.75, 0.5, 80 },
            { 65, 2.25, 0.02, 70 },
            { 67, 3.5, 0.25, 60 } } } } },
    { "SwungTwoLayers",
      R"({"v":1,"settings":{"swing":0.6},"pattern":{"name":"A","bars":2,"notes":[{"p":60,"s":0,"d":0.5,"v":100}]},)"
      R"("stack":{"progression":[0,5,3,4],"layers":[)"
      R"({"pattern":{"name":"A","bars":2,"notes":[{"p":60,"s":0,"d":0.5,"v":100}]},"channel":1,"muted":false,"solo":false},)"
      R"({"pattern":{"name":"B","bars":2,"notes":[{"p":36,"s":0.25,"d":0.25,"v":110}]},"channel":10,"muted":false,"solo":false}],)"
      R"("selected":0},"midiOut":true})",
      0.6,
      { { 1, 8.0, { { 60, 0.0, 0.5, 100 } } }, { 10, 8.0, { { 36, 0.25, 0.25, 110 } } } } },
};

using StackCaseParam = std::tuple<Format, size_t>; // format, index into stackCases

class StackAndSwing : public testing::TestWithParam<StackCaseParam>
{
};

std::string stackCaseName (const testing::TestParamInfo<StackCaseParam>& testCase)
{
    const auto [format, index] = testCase.param;
    return std::string (nameOf (format)) + "_" + stackCases[index].name;
}

TEST_P (StackAndSwing, EveryLayerPlaysOnItsChannelAndStopsThere)
{
    const auto [format, index] = GetParam();
    const auto& stackCase = stackCases[index];
    auto plugin = loadPlugin (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    restoreDocument (*plugin, format, stackCase.document);

    BlockPlayer player (*plugin, sampleRate, blockSize);
    player.transport.bpm = tempo;

    // Past the longest layer's first loop, so that every layer starts again.
    const auto endSample = sampleHoldingBeat (8.6, tempo, sampleRate);
    player.playUntil (endSample, [] { return blockSize; });
    EXPECT_EQ (sorted (player.output.noteMessages()), expectedNoteMessages (stackCase, endSample));
    player.stop (blockSize);

    // All Notes Off on every channel of the case when playing starts and when it stops.
    std::vector<TimedMessage> allNotesOff, expectedAllNotesOff;
    for (const auto& message : player.output.messages())
        if (message.isAllNotesOff())
            allNotesOff.push_back (message);

    for (const auto sample : { (juce::int64) 0, endSample })
        for (const auto& layer : stackCase.layers)
            expectedAllNotesOff.push_back ({ sample, (juce::uint8) (0xb0 | (layer.channel - 1)), 123, 0 });

    EXPECT_EQ (sorted (allNotesOff), sorted (expectedAllNotesOff));
    EXPECT_TRUE (player.output.soundingNotes().empty())
        << "notes left on after the stop: " << testing::PrintToString (player.output.soundingNotes());
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (FormatsAndStacks, StackAndSwing,
                          testing::Combine (testing::ValuesIn (allFormats),
                                            testing::Range ((size_t) 0, std::size (stackCases))),
                          stackCaseName);
} // namespace
} // namespace host
