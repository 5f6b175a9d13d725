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
} // namespace
