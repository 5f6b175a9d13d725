#include "LumenoEditor.h"

#include "../engine/LumenoProcessor.h"

LumenoEditor::LumenoEditor (LumenoProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p)
{
    setResizable (true, true);
    setResizeLimits (640, 440, 1800, 1400);
    setSize (820, 560);
}

LumenoEditor::~LumenoEditor() = default;

void LumenoEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0e0f12)); }

void LumenoEditor::resized() {}
