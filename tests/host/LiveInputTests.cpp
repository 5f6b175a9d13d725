// MIDI input through both formats as a host delivers it: a key transposes what starts
// from its own sample, a trigger restarts the pattern at the quantise point, and
// stopping with keys held leaves nothing on.
#include "BlockPlayer.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
constexpr double tempo = 120.0;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 100;

juce::String documentWithLive (const juce::String& live)
{
    return R"({"v":1,"settings":{"snap":false,"live":{)" + live +
           R"(}},"pattern":{"name":"L","bars":2,"part":"lead","root":9,"scale":"minor","notes":[)"
           R"({"p":60,"s":0,"d":0.5,"v":100},{"p":64,"s":1,"d":0.5,"v":90}]},"midiOut":true})";
}

juce::int64 sampleOf (double beat) { return sampleHoldingBeat (beat, tempo, sampleRate); }

TimedMessage on (double beat, int pitch, int velocity)
{
    return { sampleOf (beat), 0x90, (juce::uint8) pitch, (juce::uint8) velocity };
}
TimedMessage off (double beat, int pitch) { return { sampleOf (beat), 0x80, (juce::uint8) pitch, 0 }; }

class LiveInput : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (GetParam(), sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (plugin->acceptsMidi());
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (LiveInput, AKeyTransposesWhatStartsFromItsSampleAndNotesEndAtTheirOwnPitch)
{
    restoreDocument (*plugin, GetParam(), documentWithLive (R"("mode":"transpose")"));
    BlockPlayer player (*plugin, sampleRate, blockSize);
    player.transport.bpm = tempo;

    // D held from inside the first note (it ends as 60) to past the second; the loop's
    // second pass plays as written again.
    player.sendInputAt (sampleOf (0.3) + 7, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80));
    player.sendInputAt (sampleOf (2.0) + 3, juce::MidiMessage::noteOff (1, 62));
    player.playUntil (sampleOf (9.6), [] { return blockSize; });

    EXPECT_EQ (player.output.noteMessages(),
               (std::vector<TimedMessage> { on (0, 60, 100), off (0.5, 60), on (1, 66, 90), off (1.5, 66),
                                            on (8, 60, 100), off (8.5, 60), on (9, 64, 90), off (9.5, 64) }));
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
}

TEST_P (LiveInput, ATriggerRestartsThePatternAtEachQuantisePoint)
{
    // The key comes at beat 2.1: the pattern's beat 0 then falls at these beats.
    const std::vector<std::pair<const char*, double>> startForQuantise { { "off", 2.1 },
                                                                         { "1/16", 2.25 },
                                                                         { "beat", 3.0 },
                                                                         { "bar", 4.0 } };

    for (const auto& [quantise, start] : startForQuantise)
    {
        SCOPED_TRACE (quantise);
        restoreDocument (*plugin, GetParam(),
                         documentWithLive (R"("mode":"trigger","quantise":")" + juce::String (quantise) + "\""));
        BlockPlayer player (*plugin, sampleRate, blockSize);
        player.transport.bpm = tempo;

        const auto keyDown = sampleOf (2.1);
        player.sendInputAt (keyDown, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 80));
        player.sendInputAt (sampleOf (start + 1.2), juce::MidiMessage::noteOff (1, 60));
        player.playUntil (sampleOf (start + 2.0), [] { return blockSize; });

        // The restart at the key's own sample lies where the key came, not where its beat's sample is.
        const auto startSample = std::string (quantise) == "off" ? keyDown : sampleOf (start);
        const auto notes = player.output.noteMessages();
        ASSERT_EQ (notes.size(), 4u);
        EXPECT_EQ (notes[0], (TimedMessage { startSample, 0x90, 60, 100 }));
        EXPECT_EQ (notes[2].sample - startSample, sampleOf (start + 1.0) - sampleOf (start));
        EXPECT_EQ (notes[3], (TimedMessage { sampleOf (start + 1.2), 0x80, 64, 0 }));
        EXPECT_TRUE (player.output.soundingNotes().empty());
        EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
        player.stop (blockSize);
    }
}

TEST_P (LiveInput, StoppingWithKeysHeldLeavesNothingOn)
{
    restoreDocument (*plugin, GetParam(), documentWithLive (R"("mode":"transpose","through":true,"latch":true)"));
    BlockPlayer player (*plugin, sampleRate, blockSize);
    player.transport.bpm = tempo;

    player.sendInputAt (50, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 80));
    player.sendInputAt (sampleOf (1.2), juce::MidiMessage::noteOn (1, 72, (juce::uint8) 80));
    player.playUntil (sampleOf (1.3), [] { return blockSize; });
    player.stop (blockSize);

    EXPECT_TRUE (player.output.soundingNotes().empty())
        << "notes left on after the stop: " << testing::PrintToString (player.output.soundingNotes());

    // Releasing the keys afterwards sends nothing: their notes have ended.
    const auto before = player.output.messages().size();
    player.sendInputAt (player.transport.samplePosition + 5, juce::MidiMessage::noteOff (1, 48));
    player.sendInputAt (player.transport.samplePosition + 6, juce::MidiMessage::noteOff (1, 72));
    player.play (blockSize);
    EXPECT_EQ (player.output.messages().size(), before);
    EXPECT_TRUE (player.output.faults().isEmpty()) << player.output.faults().joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Formats, LiveInput, testing::ValuesIn (allFormats), formatCaseName);
} // namespace
} // namespace host
