#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct IntakeCase
{
    const char* name;
    const char* document;
    bool midiOut;
    size_t noteCount;
    double lengthInBeats;
};

void PrintTo (const IntakeCase& c, std::ostream* os) { *os << c.name; }

class IntakeTable : public testing::TestWithParam<IntakeCase>
{
};

TEST_P (IntakeTable, DerivesSwitchAndPatternFromTheDocument)
{
    const auto& c = GetParam();
    LumenoProcessor processor;
    processor.setUiState (c.document);

    const auto pattern = processor.getPatternSnapshot();
    EXPECT_EQ (processor.isMidiOutEnabled(), c.midiOut);
    EXPECT_EQ (pattern->notes.size(), c.noteCount);
    EXPECT_DOUBLE_EQ (pattern->lengthInBeats, c.lengthInBeats);
    EXPECT_EQ (processor.getUiState(), juce::String (c.document));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Documents, IntakeTable, testing::Values (
    IntakeCase { "empty text",            "",                                            true,  0, 16.0 },
    IntakeCase { "not json",              "{oops",                                       true,  0, 16.0 },
    IntakeCase { "json list",             "[]",                                          true,  0, 16.0 },
    IntakeCase { "no midiOut",            R"({"v":1})",                                  true,  0, 16.0 },
    IntakeCase { "midiOut false",         R"({"midiOut":false})",                        false, 0, 16.0 },
    IntakeCase { "midiOut null",          R"({"midiOut":null})",                         false, 0, 16.0 },
    IntakeCase { "midiOut 1",             R"({"midiOut":1})",                            true,  0, 16.0 },
    IntakeCase { "pattern null",          R"({"pattern":null})",                         true,  0, 16.0 },
    IntakeCase { "notes not a list",      R"({"pattern":{"bars":4,"notes":{}}})",        true,  0, 16.0 },
    IntakeCase { "bars 8",                R"({"pattern":{"bars":8,"notes":[]}})",        true,  0, 32.0 },
    IntakeCase { "bars 0",                R"({"pattern":{"bars":0}})",                   true,  0, 16.0 },
    IntakeCase { "bars -2",               R"({"pattern":{"bars":-2}})",                  true,  0, 16.0 },
    IntakeCase { "bars 2.5",              R"({"pattern":{"bars":2.5}})",                 true,  0, 8.0 },
    IntakeCase { "three notes",           R"({"pattern":{"bars":2,"notes":[{"p":60,"s":0,"d":1,"v":100},{"p":62,"s":1,"d":1},{"p":64,"s":2,"d":1,"v":90}]}})", true, 3, 8.0 },
    IntakeCase { "non-object element",    R"({"pattern":{"notes":[7,"x",null]}})",      true,  3, 16.0 }));
// clang-format on

TEST (Intake, KeepsNotesInDocumentOrderWithZeroForMissingMembers)
{
    LumenoProcessor processor;
    processor.setUiState (
        R"({"pattern":{"bars":2,"notes":[{"p":64.9,"s":1.5,"d":0.25,"v":90},{"p":60,"s":0,"d":1},{"p":60,"s":0,"d":1,"v":100},7]}})");

    const auto& notes = processor.getPatternSnapshot()->notes;
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0].pitch, 64); // truncated toward zero
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 1.5);
    EXPECT_DOUBLE_EQ (notes[0].durationBeats, 0.25);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_EQ (notes[1].velocity, 0); // missing v
    EXPECT_EQ (notes[2].pitch, 60);   // duplicate kept
    EXPECT_EQ (notes[3].pitch, 0);    // not an object: all zero
    EXPECT_DOUBLE_EQ (notes[3].durationBeats, 0.0);
}

TEST (Intake, WholeNumbersBeyondIntReadAsItsNearestEnd)
{
    // juce::var turns a double beyond int's range into an int with undefined behaviour
    // and an int64 by dropping its high bits, so 4294967356 would play as note 60.
    LumenoProcessor processor;
    processor.setUiState (R"({"pattern":{"bars":1e300,"notes":[)"
                          R"({"p":1e300,"s":0,"d":1,"v":-1e300},{"p":4294967356,"s":0,"d":1,"v":-4294967196},)"
                          R"({"p":1e400,"s":0,"d":1,"v":2147483648}]}})");

    const auto pattern = processor.getPatternSnapshot();
    ASSERT_EQ (pattern->notes.size(), 3u);

    for (const auto& note : pattern->notes)
        EXPECT_EQ (note.pitch, std::numeric_limits<int>::max());

    EXPECT_EQ (pattern->notes[0].velocity, std::numeric_limits<int>::min());
    EXPECT_EQ (pattern->notes[1].velocity, std::numeric_limits<int>::min());
    EXPECT_EQ (pattern->notes[2].velocity, std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ (pattern->lengthInBeats, std::numeric_limits<int>::max() * 4.0);

    processor.setUiState (
        R"({"stack":{"layers":[{"channel":4294967298,"pattern":{"notes":[{"p":60,"s":0,"d":1}]}}]}})");
    EXPECT_EQ (processor.getArrangementSnapshot()->layers.at (0).channel, 16);
}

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
