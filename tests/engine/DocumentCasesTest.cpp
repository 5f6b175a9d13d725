// What the processor plays from a document. The cases are shared with the page's tests,
// so the host hears exactly what the page shows: the same layers on the same channels,
// the same cleaned and swung notes, the same MIDI-out switch.
#include "ProcessorHarness.h"
#include "engine/Swing.h"

#include <gtest/gtest.h>

namespace
{
juce::String textOf (const juce::var& documentCase)
{
    if (documentCase.hasProperty ("text"))
        return documentCase["text"].toString();

    return juce::JSON::toString (documentCase["document"], true);
}

void expectLayer (const LumenoProcessor::Pattern& layer, const juce::var& expected)
{
    EXPECT_EQ (layer.channel, (int) expected["channel"]);
    EXPECT_DOUBLE_EQ (layer.lengthInBeats, (double) expected["bars"] * 4.0);

    const auto* notes = expected["notes"].getArray();
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (layer.notes.size(), (size_t) notes->size());

    for (size_t i = 0; i < layer.notes.size(); ++i)
    {
        const auto& note = layer.notes[i];
        const auto& want = notes->getReference ((int) i);
        EXPECT_EQ (note.pitch, (int) want[0]);
        EXPECT_NEAR (note.startBeat, (double) want[1], 1e-9);
        EXPECT_NEAR (note.durationBeats, (double) want[2], 1e-9);
        EXPECT_EQ (note.velocity, (int) want[3]);
    }
}

/** Checks one case; a failed assertion ends only this case, so every case is reported. */
void expectCase (const juce::var& documentCase)
{
    SCOPED_TRACE (documentCase["name"].toString());
    const auto text = textOf (documentCase);
    const auto& sounds = documentCase["sounds"];
    const auto* expectedLayers = sounds["layers"].getArray();
    ASSERT_NE (expectedLayers, nullptr);

    LumenoProcessor processor;
    processor.setUiState (text);
    EXPECT_EQ (processor.isMidiOutEnabled(), (bool) sounds["midiOut"]);

    // Swing reaches the output only through the notes of sounding layers.
    if (! expectedLayers->isEmpty())
    {
        EXPECT_EQ (Swing::readAmount (juce::JSON::parse (text)), (double) sounds["swing"]);
    }

    const auto arrangement = processor.getArrangementSnapshot();
    ASSERT_EQ (arrangement->layers.size(), (size_t) expectedLayers->size());

    for (size_t i = 0; i < arrangement->layers.size(); ++i)
    {
        SCOPED_TRACE ("layer " + std::to_string (i));
        expectLayer (arrangement->layers[i], expectedLayers->getReference ((int) i));
    }
}

TEST (DocumentCases, TheProcessorPlaysWhatEachSharedCaseSays)
{
    const auto fixture = juce::JSON::parse (juce::File (LUMENO_DOCUMENT_CASES).loadFileAsString());
    const auto* cases = fixture["cases"].getArray();
    ASSERT_NE (cases, nullptr);
    ASSERT_GT (cases->size(), 50);

    for (const auto& documentCase : *cases)
        expectCase (documentCase);
}
} // namespace
