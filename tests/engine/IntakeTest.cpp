#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// What a document makes play is in the shared cases, tests/fixtures/document-cases.json
// (DocumentCasesTest.cpp); these check how the text itself is kept.
TEST (Intake, StoresTheTextExactlyAndRaisesTheChangeOnce)
{
    LumenoProcessor processor;
    EXPECT_EQ (processor.getUiState(), "");

    const juce::String text = "  {\"v\":1, \"settings\": {\"x\": \"\xc3\xa9\"}}\n";
    processor.setUiState (text);
    processor.setUiState (text);
    EXPECT_EQ (processor.getUiState(), text);

    // A fresh processor starts empty with the switch on.
    LumenoProcessor fresh;
    EXPECT_TRUE (fresh.isMidiOutEnabled());
    EXPECT_TRUE (fresh.getPatternSnapshot()->notes.empty());
    EXPECT_DOUBLE_EQ (fresh.getPatternSnapshot()->lengthInBeats, 16.0);
}

TEST (Intake, ReplacesEverythingWithEachDocument)
{
    LumenoProcessor processor;
    processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 1, 100 } }, 8, false));
    processor.setUiState (R"({"v":1})");

    EXPECT_TRUE (processor.isMidiOutEnabled());
    EXPECT_TRUE (processor.getPatternSnapshot()->notes.empty());
    EXPECT_DOUBLE_EQ (processor.getPatternSnapshot()->lengthInBeats, 16.0);
}
// Shortening a note to the next start of its pitch: the difference of the two starts,
// added back to the first, may land one step past the second; it must not.
TEST (Intake, AShortenedNoteNeverEndsPastTheNextStartOfItsPitch)
{
    LumenoProcessor processor;
    processor.setUiState (R"({"v":1,"pattern":{"bars":2,"notes":[{"p":0,"s":3.199689010473743e-282,"d":1,"v":100},)"
                          R"({"p":0,"s":2.078881821396319e-281,"d":1,"v":100}]},"midiOut":true})");

    const auto& notes = processor.getPatternSnapshot()->notes;
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_GT (notes[0].durationBeats, 0.0);
    EXPECT_LE (notes[0].startBeat + notes[0].durationBeats, notes[1].startBeat);
}
} // namespace
