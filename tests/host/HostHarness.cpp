/*
 * Loads a built VST3 or LV2 bundle through JUCE's hosting classes, drives its transport and moves
 * saved state in and out of it. State is built in layers: notes become a JSON text, the text an
 * attribute of the plug-in's own XML block, and that block base64 inside the format's container.
 * Restoring and checking state share this nesting, so a change to one layer must be made on both
 * sides. Failures are recorded in the running gtest test without stopping it.
 */
#include "HostHarness.h"

#include <cmath>
#include <cstdio>

namespace host
{
const char* nameOf (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

// gtest accepts only letters, digits and underscores in a case name, which both format names
// satisfy.
std::string formatCaseName (const testing::TestParamInfo<Format>& testCase) { return nameOf (testCase.param); }

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate, int blockSize)
{
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::String bundlePath;

    // The build hands over the folder of the bundle's binary, possibly with "..".
    if (format == Format::vst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        bundlePath = juce::File (LUMENO_VST3_BUNDLE).getFullPathName();
    }
    else
    {
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        bundlePath = juce::File (LUMENO_LV2_BUNDLE).getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, bundlePath);
    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundlePath;
        return nullptr;
    }

    // The expectations below do not end the test, so a caller still has to check for nullptr
    // before using the instance.
    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_NE (instance, nullptr) << "could not load " << bundlePath;
    return instance;
}

// At 130 bpm and 48000 Hz, beat 1 falls at 22153.85, so the estimate is 22153. That sample lies
// just before the beat and 22154 just after it, so neither loop moves it.
juce::int64 sampleHoldingBeat (double beat, double bpm, double sampleRate)
{
    // The estimate is off by at most a sample either way; the host's own formula decides.
    auto sample = (juce::int64) std::floor (beat * 60.0 * sampleRate / bpm);

    while (ppqAtSample (sample, bpm, sampleRate) > beat)
        --sample;

    while (ppqAtSample (sample + 1, bpm, sampleRate) <= beat)
        ++sample;

    return sample;
}

void HostPlayHead::moveToSample (juce::int64 sample, double sampleRate)
{
    // The beat position is derived from the current bpm, so set bpm first; a later tempo change
    // leaves ppq as it was until the next move. Sample 24000 at 120 bpm and 48000 Hz gives beat 1.
    samplePosition = sample;
    ppq = ppqAtSample (sample, bpm, sampleRate);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    info.setTimeInSamples (samplePosition);
    info.setIsPlaying (playing);
    return info;
}

juce::String uiDocumentFor (const std::vector<DocumentNote>& notes, int bars)
{
    // Seventeen significant digits carry every double through the text unchanged, so
    // the beats the plug-in parses are exactly the beats the test expects.
    const auto number = [] (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.17g", value);
        return juce::String (text);
    };

    // A note of pitch 60, start 0, length 1 and velocity 100 becomes {"p":60,"s":0,"d":1,"v":100};
    // no notes at all give an empty array.
    juce::StringArray items;
    for (const auto& note : notes)
        items.add ("{\"p\":" + juce::String (note.pitch) + ",\"s\":" + number (note.startBeat) +
                   ",\"d\":" + number (note.durationBeats) + ",\"v\":" + juce::String (note.velocity) + "}");

    return R"({"v":1,"settings":{"part":"lead"},"pattern":{"name":"host test","bars":)" + juce::String (bars) +
           R"(,"notes":[)" + items.joinIntoString (",") + R"(]},"midiOut":true})";
}

juce::MemoryBlock stateBlockHolding (const juce::String& uiDocument)
{
    juce::XmlElement xml ("Lumeno");
    xml.setAttribute ("version", "1.0.0");
    xml.setAttribute ("ui", uiDocument);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& block)
{
    if (format == Format::vst3)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock hostBlock;
        juce::AudioProcessor::copyXmlToBinary (state, hostBlock);
        return hostBlock;
    }

    // JUCE's LV2 wrapper keeps the block as the quoted value of one state property.
    juce::MemoryBlock currentState;
    // The plug-in's present state serves as the template: only the quoted value is swapped, and
    // the rest of the Turtle text stays as the plug-in wrote it.
    plugin.getStateInformation (currentState);
    const auto text = currentState.toString();
    const juce::String property = ":StateString> \"";
    // When the property is missing, indexOf gives -1 and start becomes 14, less than the
    // property's 15 characters, which the expectation below reports together with the whole text.
    const auto start = text.indexOf (property) + property.length();
    const auto end = text.indexOf (start, "\"");
    EXPECT_TRUE (start >= property.length() && end > start) << text;

    const auto replaced = text.replaceSection (start, end - start, block.toBase64Encoding());
    // The block copies the UTF-8 bytes, without a terminating zero, so it outlives the string.
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

// LV2 state is searched for the block's base64 text, while VST3 state is unwrapped and compared
// byte by byte from the start of the component.
bool hostStateContains (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& block)
{
    juce::MemoryBlock hostBlock;
    plugin.getStateInformation (hostBlock);

    if (format == Format::lv2)
        return hostBlock.toString().contains (block.toBase64Encoding());

    // The result is null when the data is not in JUCE's binary XML form, so it is tested before
    // any child is looked up.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr ||
        ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return false;

    // JUCE's VST3 wrapper may append its own private data after the plug-in's block.
    return component.getSize() >= block.getSize() &&
           std::memcmp (component.getData(), block.getData(), block.getSize()) == 0;
}

void restoreDocument (juce::AudioPluginInstance& plugin, Format format, const juce::String& uiDocument)
{
    const auto hostState = hostStateHolding (plugin, format, stateBlockHolding (uiDocument));
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Blocks the caller while timers and asynchronous callbacks run inside this call, so plug-in state
// may have changed when it returns.
void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace host
