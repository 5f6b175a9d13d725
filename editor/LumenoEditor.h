#pragma once

#include <JuceHeader.h>

class LumenoProcessor;

/** The plug-in's window: for now a plain surface in the page's background colour. */
class LumenoEditor : public juce::AudioProcessorEditor
{
public:
    explicit LumenoEditor (LumenoProcessor&);
    ~LumenoEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    LumenoProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoEditor)
};
