// Loads the built plug-in bundles through JUCE's VST3 and LV2 hosting, exactly as a
// DAW would, and drives them with a play head of our own.
#include <juce_audio_processors/juce_audio_processors.h>

#include "IgnoreXErrors.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct HostPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

/** The plug-in's own saved-state block for a UI-state document. */
juce::MemoryBlock stateBlockHolding (const juce::String& uiDocument)
{
    juce::XmlElement xml ("Lumeno");
    xml.setAttribute ("version", "1.0.0");
    xml.setAttribute ("ui", uiDocument);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/**
    A host keeps a plug-in's block inside its format's own container: VST3 hosts as the
    component state (JUCE's host wraps it in XML), LV2 hosts as a state property (a
    Turtle document in which JUCE stores the block as base64 text). These helpers put
    a block into that container and find it there again.
*/
juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& plugin, bool isVst3, const juce::MemoryBlock& block)
{
    if (isVst3)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock hostBlock;
        juce::AudioProcessor::copyXmlToBinary (state, hostBlock);
        return hostBlock;
    }

    juce::MemoryBlock freshState;
    plugin.getStateInformation (freshState);
    const auto freshText = freshState.toString();
    const auto freshBlock = stateBlockHolding ({}).toBase64Encoding();
    EXPECT_TRUE (freshText.contains (freshBlock)) << freshText;
    const auto text = freshText.replace (freshBlock, block.toBase64Encoding());
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool hostStateContains (juce::AudioPluginInstance& plugin, bool isVst3, const juce::MemoryBlock& block)
{
    juce::MemoryBlock hostBlock;
    plugin.getStateInformation (hostBlock);

    if (! isVst3)
        return hostBlock.toString().contains (block.toBase64Encoding());

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return false;

    // JUCE's VST3 wrapper may append its own private data after the plug-in's block.
    return component.getSize() >= block.getSize()
           && std::memcmp (component.getData(), block.getData(), block.getSize()) == 0;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

class PluginHost : public testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<juce::AudioPluginFormat> makeFormat() const
    {
        if (juce::String (GetParam()) == "VST3")
            return std::make_unique<juce::VST3PluginFormat>();
        return std::make_unique<juce::LV2PluginFormat>();
    }

    juce::String bundle() const
    {
        // The build hands over the folder of the bundle's binary, possibly with "..".
        const juce::String path = juce::String (GetParam()) == "VST3" ? LUMENO_VST3_BUNDLE : LUMENO_LV2_BUNDLE;
        return juce::File (path).getFullPathName();
    }
};

TEST_P (PluginHost, LoadsRestoresStateAndPlaysTheWorkedExample)
{
    auto format = makeFormat();
    auto plugin = loadPlugin (*format, bundle());
    ASSERT_NE (plugin, nullptr) << "could not load " << bundle();

    EXPECT_EQ (plugin->getName(), "Lumeno MIDI");
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    const juce::String document =
        R"({"v":1,"settings":{"part":"lead"},"pattern":{"name":"A & B","bars":4,"notes":[{"p":60,"s":0,"d":0.5,"v":100}]},"midiOut":true})";
    const auto isVst3 = juce::String (GetParam()) == "VST3";
    const auto state = stateBlockHolding (document);
    const auto hostState = hostStateHolding (*plugin, isVst3, state);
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

    EXPECT_TRUE (hostStateContains (*plugin, isVst3, state));

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, testing::Values ("VST3", "LV2"));

/** Lets this host's message loop run, which also runs the plug-in's, for a while. */
void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** True when at least one pixel in a hundred differs from the area's most common colour.
    An editor whose web view did not start shows one flat colour: its own background,
    or a blank web view. */
bool showsDrawnContent (const std::vector<std::uint32_t>& pixels)
{
    std::map<std::uint32_t, size_t> counts;
    for (const auto pixel : pixels)
        ++counts[pixel];

    size_t mostCommon = 0;
    for (const auto& [colour, count] : counts)
        mostCommon = std::max (mostCommon, count);

    return ! pixels.empty() && (pixels.size() - mostCommon) * 100 >= pixels.size();
}

TEST (PluginEditor, TheVst3EditorOpensAndShowsThePage)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, juce::File (LUMENO_VST3_BUNDLE).getFullPathName());
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 820);
    EXPECT_EQ (editor->getHeight(), 560);

    juce::DocumentWindow window ("Lumeno MIDI in a host", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);

    // The page draws its controls over the editor's background once its web view has
    // started and loaded it.
    auto shown = false;
    for (int waited = 0; waited < 30000 && ! shown; waited += 250)
    {
        runMessageLoop (250);
        const auto area = editor->getScreenBounds();
        shown = showsDrawnContent (readScreenPixels (area.getX(), area.getY(), area.getWidth(), area.getHeight()));
    }

    EXPECT_TRUE (shown) << "the editor showed no page";

    window.clearContentComponent();
    editor.reset();
    runMessageLoop (200);
    plugin.reset();
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    ignoreXErrors();

    return RUN_ALL_TESTS();
}
