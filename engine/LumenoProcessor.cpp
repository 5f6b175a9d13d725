#include "LumenoProcessor.h"

#include "../ai/AiRequestRegistry.h"
#include "../editor/LumenoEditor.h"

namespace
{
const juce::Identifier stateType { "Lumeno" };
const juce::Identifier versionProperty { "version" };
const juce::Identifier uiProperty { "ui" };

// AI requests run on threads of their own and may wait minutes for a reply. Once the
// last instance is gone a host may unload this library, so that instance cancels them
// and waits for their threads, for at most this long.
constexpr int aiRequestShutdownTimeoutMs = 5000;

// Instances of the processor alive in this process, whatever their hosts.
std::atomic<int> liveProcessors { 0 };
} // namespace

LumenoProcessor::LumenoProcessor() :
    juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    currentArrangement (std::make_shared<const Arrangement> (Arrangement { { Pattern {} } }))
{
    blockEvents.reserve (reservedBlockEvents);
    liveProcessors.fetch_add (1);
}

LumenoProcessor::~LumenoProcessor()
{
    if (liveProcessors.fetch_sub (1) == 1)
        AiRequestRegistry::instance().cancelAllAndWait (aiRequestShutdownTimeoutMs);
}

const juce::String LumenoProcessor::getName() const { return "Lumeno MIDI"; }

double LumenoProcessor::getTailLengthSeconds() const { return 0.0; }
bool LumenoProcessor::acceptsMidi() const { return false; }
bool LumenoProcessor::producesMidi() const { return true; }
bool LumenoProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* LumenoProcessor::createEditor() { return new LumenoEditor (*this); }
bool LumenoProcessor::hasEditor() const { return true; }

int LumenoProcessor::getNumPrograms() { return 1; }
int LumenoProcessor::getCurrentProgram() { return 0; }
void LumenoProcessor::setCurrentProgram (int) {}
const juce::String LumenoProcessor::getProgramName (int) { return {}; }
void LumenoProcessor::changeProgramName (int, const juce::String&) {}

bool LumenoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

void LumenoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);
    state.setProperty (versionProperty, versionString, nullptr);
    state.setProperty (uiProperty, getUiState(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void LumenoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // getXmlFromBinary checks the magic number and the length field, cuts the text
    // to the block's size and gives nothing for a block it cannot read.
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);

    if (! state.hasType (stateType))
        return;

    setUiState (state.getProperty (uiProperty).toString());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new LumenoProcessor(); }
