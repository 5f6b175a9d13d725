// A document's stack: every sounding layer loops its own length on its own channel,
// mute and solo decide which layers sound, and stopping or changing the stack ends
// the notes of every channel in use.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Messages = std::vector<SentMessage>;

// One entry of the stack's layer list. The tests fill it by position, so swapping muted and solo
// here would still compile but change what their cases mean.
struct Layer
{
    juce::String notes; // the pattern's notes as JSON list members
    int bars = 2;
    // Raw JSON rather than a number, so a test can also pass a quoted text, null or a fraction.
    juce::String channel = "1";
    bool muted = false;
    bool solo = false;
};

// Joins the layers into a complete document. Its own pattern holds a note of pitch 40 that must
// stay silent while the stack has usable layers; if it played, it would show up as an extra note
// on channel 1.
juce::String stackDocument (const std::vector<Layer>& layers)
{
    juce::String list;
    for (const auto& layer : layers)
        list << (list.isEmpty() ? "" : ",") << "{\"pattern\":{\"bars\":" << layer.bars << ",\"notes\":[" << layer.notes
             << "]},\"channel\":" << layer.channel << ",\"muted\":" << (layer.muted ? "true" : "false")
             << ",\"solo\":" << (layer.solo ? "true" : "false") << "}";

    return R"({"v":1,"pattern":{"bars":2,"notes":[{"p":40,"s":0,"d":1,"v":1}]},"stack":{"progression":[0,5,3,4],"layers":[)" +
           list + R"(],"selected":0},"midiOut":true})";
}

juce::String note (int pitch, double start, double duration = 0.5)
{
    return "{\"p\":" + juce::String (pitch) + ",\"s\":" + juce::String (start) + ",\"d\":" + juce::String (duration) +
           ",\"v\":100}";
}

/** The channels (1..16) of the note-ons sent over `beats` beats of playing from 0. */
std::set<int> noteOnChannels (ProcessorHarness& h, double beats)
{
    std::set<int> channels;
    // Beats per block at 120 BPM and 48000 Hz, which is blockSize / 24000; 480 samples would be
    // 0.02 beats.
    const auto blockBeats = h.blockSize * 120.0 / 60.0 / 48000.0;
    // Moves on by exactly one block each time, so no stretch of the pattern is skipped.
    for (double beat = 0.0; beat < beats; beat += blockBeats)
        for (const auto& m : h.runBlockAt (beat))
            if ((m.status & 0xf0) == noteOn)
                channels.insert ((m.status & 0x0f) + 1);
    return channels;
}

TEST (StackPlayback, EachLayerLoopsItsOwnLengthOnItsOwnChannel)
{
    ProcessorHarness h;
    h.processor.setUiState (stackDocument ({ { note (60, 0.0), 2, "1" }, { note (36, 4.0), 4, "3" } }));

    // 120 BPM: one beat is 24000 samples. Layer one strikes every 8 beats, layer two
    // at beat 4 of every 16.
    std::vector<std::pair<juce::int64, int>> strikes; // absolute sample, status
    const auto blockBeats = h.blockSize / 24000.0;
    // The position is computed from the block number instead of summed up, so rounding errors
    // don't grow over the 32 beats.
    for (int block = 0; block * blockBeats < 32.0; ++block)
        for (const auto& m : h.runBlockAt (block * blockBeats))
            if ((m.status & 0xf0) == noteOn)
                strikes.push_back ({ (juce::int64) block * h.blockSize + m.offset, m.status });

    // Layer one starts at beats 0, 8, 16 and 24, layer two at 4 and 20; beat 20 × 24000 = sample
    // 480000. The low four bits of the status are the channel counted from 0, so 2 means channel
    // 3.
    const std::vector<std::pair<juce::int64, int>> expected {
        { 0, noteOn | 0 },      { 96000, noteOn | 2 },  { 192000, noteOn | 0 },
        { 384000, noteOn | 0 }, { 480000, noteOn | 2 }, { 576000, noteOn | 0 },
    };
    EXPECT_EQ (strikes, expected);
}

// As soon as one layer is soloed, exactly the soloed ones sound, even if they are also muted.
// Without a solo, all layers that aren't muted sound.
TEST (StackPlayback, MuteAndSoloChooseTheSoundingLayers)
{
    struct Case
    {
        const char* name;
        std::vector<Layer> layers;
        // Every layer of a case has its own channel, so the channels heard tell which layers
        // sounded.
        std::set<int> sounding;
    };

    // The notes start at beats 0, 1 and 2 of a one-bar pattern, so the four beats played below
    // reach each of them.
    const auto a = note (60, 0.0), b = note (62, 1.0), c = note (64, 2.0);
    const std::vector<Case> cases {
        { "all sound", { { a, 1, "1" }, { b, 1, "2" }, { c, 1, "3" } }, { 1, 2, 3 } },
        { "one muted", { { a, 1, "1" }, { b, 1, "2", true }, { c, 1, "3" } }, { 1, 3 } },
        { "one soloed", { { a, 1, "1" }, { b, 1, "2", false, true }, { c, 1, "3" } }, { 2 } },
        { "solo beats mute of others",
          { { a, 1, "1", true }, { b, 1, "2", false, true }, { c, 1, "3", false, true } },
          { 2, 3 } },
        { "muted and soloed sounds", { { a, 1, "1" }, { b, 1, "2", true, true } }, { 2 } },
        { "all muted", { { a, 1, "1", true }, { b, 1, "2", true } }, {} },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        ProcessorHarness h;
        h.processor.setUiState (stackDocument (testCase.layers));
        EXPECT_EQ (noteOnChannels (h, 4.0), testCase.sounding);
    }
}

TEST (StackPlayback, ChannelsOtherThanAWholeNumberOneToSixteenPlayOnOne)
{
    // An unusable channel is neither clamped nor converted: 17 doesn't become 16, "5" in quotes
    // doesn't become 5, and 2.7 isn't cut to 2. All of them fall back to 1.
    const std::vector<std::pair<juce::String, int>> channelFor {
        { "10", 10 }, { "16", 16 }, { "0", 1 }, { "17", 1 }, { "-3", 1 }, { "\"5\"", 1 }, { "null", 1 }, { "2.7", 1 },
    };

    for (const auto& [channel, expected] : channelFor)
    {
        SCOPED_TRACE (channel);
        ProcessorHarness h;
        h.processor.setUiState (stackDocument ({ { note (60, 0.0), 1, channel } }));
        EXPECT_EQ (noteOnChannels (h, 1.0), std::set<int> { expected });
    }
}

// A layer is unusable when it isn't an object or its pattern has no notes list, even if it is
// soloed. This differs from a stack whose layers are all muted, which stays silent instead of
// falling back to the document's pattern.
TEST (StackPlayback, WithoutUsableLayersTheDocumentsPatternPlaysOnChannelOne)
{
    for (const auto* stack :
         { R"("stack":null)", R"("stack":{"layers":[]})", R"("stack":{"layers":[1,"x",null]})",
           R"("stack":{"layers":{}})", R"("stack":{"layers":[{"pattern":{"bars":4},"solo":true}]})" })
    {
        SCOPED_TRACE (stack);
        ProcessorHarness h;
        h.processor.setUiState (R"({"v":1,"pattern":{"bars":2,"notes":[{"p":60,"s":0,"d":1,"v":100}]},)" +
                                juce::String (stack) + "}");
        // Controller 123 is MIDI's "all notes off". It goes out on the channel before the first
        // note, at the same sample, so it can't cut that note short.
        EXPECT_EQ (h.runBlockAt (0.0), (Messages { { 0, controlChange, 123, 0 }, { 0, noteOn, 60, 100 } }));
    }
}

TEST (StackPlayback, StopEndsTheNotesOfEveryChannelInUse)
{
    ProcessorHarness h;
    // The third layer has an empty notes list. It still counts as a layer, so its channel 5 is in
    // use and gets the all notes off messages below.
    h.processor.setUiState (
        stackDocument ({ { note (60, 0.0, 4.0), 1, "2" }, { note (36, 0.0, 4.0), 1, "10" }, { "", 1, "5" } }));

    EXPECT_EQ (h.runBlockAt (0.0), (Messages { { 0, controlChange | 1, 123, 0 },
                                               { 0, controlChange | 4, 123, 0 },
                                               { 0, controlChange | 9, 123, 0 },
                                               { 0, noteOn | 1, 60, 100 },
                                               { 0, noteOn | 9, 36, 100 } }));

    h.playHead.playing = false;
    // The notes last four beats, so both are still held at 0.5. Channel by channel, the held note
    // is ended first and all notes off follows.
    EXPECT_EQ (h.runBlockAt (0.5), (Messages { { 0, noteOff | 1, 60, 0 },
                                               { 0, controlChange | 1, 123, 0 },
                                               { 0, controlChange | 4, 123, 0 },
                                               { 0, noteOff | 9, 36, 0 },
                                               { 0, controlChange | 9, 123, 0 } }));
    // Stopping is announced once; a further stopped block sends nothing.
    EXPECT_EQ (h.runBlockAt (0.5), Messages {});
}

TEST (StackPlayback, ANewStackEndsTheOldChannelsAndClearsTheNewOnes)
{
    ProcessorHarness h;
    h.processor.setUiState (stackDocument ({ { note (60, 0.0, 4.0), 1, "2" } }));
    h.runBlockAt (0.0);

    // The new note starts at beat 1, where the next block begins, so the clean-up and the note-on
    // share sample 0 and their order is checked: old note off, old channel cleared, new channel
    // cleared, new note on.
    h.processor.setUiState (stackDocument ({ { note (72, 1.0, 1.0), 1, "7" } }));
    EXPECT_EQ (h.runBlockAt (1.0), (Messages { { 0, noteOff | 1, 60, 0 },
                                               { 0, controlChange | 1, 123, 0 },
                                               { 0, controlChange | 6, 123, 0 },
                                               { 0, noteOn | 6, 72, 100 } }));

    // Only channel 7 is in use from now on.
    h.playHead.playing = false;
    // The note runs from beat 1 to 2 and is still held at 1.5. Channel 2 gets nothing more, as it
    // was cleared when the stack changed.
    EXPECT_EQ (h.runBlockAt (1.5), (Messages { { 0, noteOff | 6, 72, 0 }, { 0, controlChange | 6, 123, 0 } }));
}

TEST (StackPlayback, MutingTheLastSoundingLayerEndsItsNotes)
{
    ProcessorHarness h;
    h.processor.setUiState (stackDocument ({ { note (60, 0.0, 4.0), 1, "4" } }));
    h.runBlockAt (0.0);

    h.processor.setUiState (stackDocument ({ { note (60, 0.0, 4.0), 1, "4", true } }));
    // The play head keeps running, so it is the change of the document that ends the held note.
    // Afterwards no channel is in use and the next block is empty.
    EXPECT_EQ (h.runBlockAt (0.5), (Messages { { 0, noteOff | 3, 60, 0 }, { 0, controlChange | 3, 123, 0 } }));
    EXPECT_EQ (h.runBlockAt (0.5), Messages {});
}

TEST (StackPlayback, LayersBeyondSixAreIgnored)
{
    std::vector<Layer> layers;
    // Channels wrap after 16 to stay valid, so the seventeenth layer is on channel 1 again and the
    // count is the only reason to drop a layer.
    for (int i = 0; i < 20; ++i)
        layers.push_back ({ note (40 + i, 0.0), 1, juce::String (i % 16 + 1) });

    LumenoProcessor processor;
    processor.setUiState (stackDocument (layers));
    // Reads the arrangement straight after the document is set, without playing a block.
    EXPECT_EQ (processor.getArrangementSnapshot()->layers.size(), (size_t) LumenoProcessor::maxLayers);
}
} // namespace
