// Loads the built plug-in bundles through JUCE's VST3 and LV2 hosting, exactly as a
// DAW would, and drives them with a play head of our own. The conformance and editor
// tests live beside this file; main() is here.
#include "HostHarness.h"
#include "IgnoreXErrors.h"

#include <gtest/gtest.h>

// This program's own JUCE build counts the objects of every class that has a leak
// detector and, when the program ends, logs an assertion from the detector for each
// class with objects left; CTest fails the run on that line.
#if ! (JUCE_CHECK_MEMORY_LEAKS && JUCE_LOG_ASSERTIONS)
#error "The host test needs JUCE's leak detector and logged assertions switched on."
#endif

namespace host
{
namespace
{
class PluginHost : public testing::TestWithParam<Format>
{
};

TEST_P (PluginHost, LoadsRestoresStateAndPlaysTheWorkedExample)
{
    const auto format = GetParam();
    auto plugin = loadPlugin (format);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Lumeno MIDI");
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    const juce::String document =
        R"({"v":1,"settings":{"part":"lead"},"pattern":{"name":"A & B","bars":4,"notes":[{"p":60,"s":0,"d":0.5,"v":100}]},"midiOut":true})";
    const auto state = stateBlockHolding (document);
    const auto hostState = hostStateHolding (*plugin, format, state);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    HostPlayHead playHead;
    plugin->setPlayHead (&playHead);
    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // One beat is 24000 samples at 120 BPM: beat 16 lies 180 samples into this block.
    playHead.ppq = 15.9925;
    plugin->processBlock (buffer, midi);

    std::vector<std::pair<int, juce::MidiMessage>> sent;
    for (const auto metadata : midi)
        sent.emplace_back (metadata.samplePosition, metadata.getMessage());

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].first, 0);
    EXPECT_TRUE (sent[0].second.isAllNotesOff());
    EXPECT_EQ (sent[1].first, 180);
    EXPECT_TRUE (sent[1].second.isNoteOn());
    EXPECT_EQ (sent[1].second.getNoteNumber(), 60);
    EXPECT_EQ (sent[1].second.getVelocity(), 100);
    EXPECT_EQ (sent[1].second.getChannel(), 1);

    EXPECT_TRUE (hostStateContains (*plugin, format, state));

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, testing::ValuesIn (allFormats), formatCaseName);
} // namespace
} // namespace host

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    ignoreXErrors();

    return RUN_ALL_TESTS();
}
