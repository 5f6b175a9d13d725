#pragma once

#include <JuceHeader.h>

#include <fuzzer/FuzzedDataProvider.h>

/**
    Makes the UI-state document a fuzz input stands for. Most inputs become documents
    shaped as the page writes them (a pattern with bars and notes, the MIDI-out switch,
    sometimes a stack of layers) whose members hold odd values: numbers far out of
    range or written oddly, texts, nulls, objects, notes that are no objects. Some
    become such a document cut short, and some plain text of any kind, so the JSON
    reader sees broken input too.
*/
juce::String makeDocument (FuzzedDataProvider& input);
