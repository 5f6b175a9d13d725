// Swing as the processor plays it. The cases are shared with the page's tests, so the
// two sides cannot drift apart: what the page draws and exports is what the host hears.
#include "ProcessorHarness.h"
#include "engine/Swing.h"

#include <gtest/gtest.h>

namespace
{
std::vector<PatternNote> notesFrom (const juce::var& list)
{
    std::vector<PatternNote> notes;
    for (const auto& n : *list.getArray())
        notes.push_back ({ (int) n["p"], (double) n["s"], (double) n["d"], (int) n["v"] });
    return notes;
}

TEST (Swing, AgreesWithTheSharedCases)
{
    const auto fixture = juce::JSON::parse (juce::File (LUMENO_SWING_CASES).loadFileAsString());
    const auto* cases = fixture["cases"].getArray();
    ASSERT_NE (cases, nullptr);
    ASSERT_GE (cases->size(), 10);

    for (const auto& swingCase : *cases)
    {
        SCOPED_TRACE (swingCase["name"].toString());
        const auto swung = Swing::apply (notesFrom (swingCase["notes"]), (double) swingCase["swing"]);
        const auto expected = notesFrom (swingCase["swung"]);

        ASSERT_EQ (swung.size(), expected.size());
        for (size_t i = 0; i < swung.size(); ++i)
        {
            EXPECT_EQ (swung[i].pitch, expected[i].pitch);
            EXPECT_NEAR (swung[i].startBeat, expected[i].startBeat, 1e-9);
            EXPECT_NEAR (swung[i].durationBeats, expected[i].durationBeats, 1e-9);
            EXPECT_EQ (swung[i].velocity, expected[i].velocity);
        }
    }
}

TEST (Swing, TheAmountIsReadFromTheSettingsAndKeptWithinZeroToOne)
{
    const std::vector<std::pair<const char*, double>> amountFor {
        { R"({"settings":{"swing":0.5}})", 0.5 },  { R"({"settings":{"swing":1}})", 1.0 },
        { R"({"settings":{"swing":0}})", 0.0 },    { R"({"settings":{"swing":2}})", 1.0 },
        { R"({"settings":{"swing":-1}})", 0.0 },   { R"({"settings":{"swing":"0.5"}})", 0.0 },
        { R"({"settings":{"swing":true}})", 0.0 }, { R"({"settings":{}})", 0.0 },
        { R"({"settings":null})", 0.0 },           { R"({})", 0.0 },
    };

    for (const auto& [document, amount] : amountFor)
    {
        SCOPED_TRACE (document);
        EXPECT_EQ (Swing::readAmount (juce::JSON::parse (document)), amount);
    }
}

TEST (Swing, TheProcessorPlaysTheSwungNotesOfEveryLayer)
{
    ProcessorHarness h;
    h.processor.setUiState (
        R"({"v":1,"settings":{"swing":1},"pattern":{"bars":2,"notes":[{"p":60,"s":0.25,"d":0.25,"v":100}]},)"
        R"("stack":{"layers":[{"pattern":{"bars":2,"notes":[{"p":60,"s":0.25,"d":0.25,"v":100}]},"channel":1},)"
        R"({"pattern":{"bars":2,"notes":[{"p":36,"s":0.75,"d":0.25,"v":100},{"p":38,"s":1,"d":0.25,"v":100}]},"channel":10}]}})");

    // At 120 BPM a beat is 24000 samples; 1/12 beat is 2000 samples.
    std::vector<std::pair<juce::int64, SentMessage>> sent;
    for (int block = 0; block < 100; ++block)
        for (const auto& m : h.runBlockAt (block * h.blockSize / 24000.0))
            if ((m.status & 0xf0) == noteOn || (m.status & 0xf0) == noteOff)
                sent.push_back ({ (juce::int64) block * h.blockSize + m.offset, m });

    const auto at = [&sent] (int status, int pitch)
    {
        for (const auto& [sample, m] : sent)
            if (m.status == status && m.data1 == pitch)
                return sample;
        return (juce::int64) -1;
    };

    // A twelfth of a beat has no exact binary form, so a swung position may fall a
    // hair before its sample and be floored to the one before.
    EXPECT_NEAR ((double) at (noteOn, 60), 6000 + 2000, 1.0);
    EXPECT_NEAR ((double) at (noteOff, 60), 12000, 1.0);
    EXPECT_NEAR ((double) at (noteOn | 9, 36), 18000 + 2000, 1.0);
    EXPECT_EQ (at (noteOn | 9, 38), 24000);
}
} // namespace
