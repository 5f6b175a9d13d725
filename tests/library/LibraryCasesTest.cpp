/*
 * Reads a JSON fixture of library file texts and expected entries, writes each text to a file in a
 * temporary home, and compares what LibraryItemReader makes of it with the expected entry. The
 * fixture is loaded once to check its own coverage and again to generate one test per case. Both
 * sides are compared as JSON text, which shows them whole when they differ.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryItemReader.h"
#include "library/LibraryJson.h"

// The cases the page's reader is tested against too (page/src/library/libraryCases.test.ts),
// so the list the plug-in builds shows what the page reads from the same files.
namespace
{
struct LibraryCase
{
    juce::String name;
    juce::String text;
    juce::var entry;
};

std::vector<LibraryCase> loadCases()
{
    const auto fixture = juce::JSON::parse (juce::File (LUMENO_LIBRARY_CASES));
    std::vector<LibraryCase> cases;

    // A fixture that cannot be read or parsed gives an empty list, not an error; the count in
    // HoldsCasesOfEveryDamagedReason then fails.
    if (const auto* list = fixture["cases"].getArray())
        for (const auto& row : *list)
            cases.push_back ({ row["name"].toString(), row["text"].toString(), row["entry"] });

    return cases;
}

/** The record as text, members in their order, for a comparison that shows both sides. */
juce::String textOf (const juce::var& record) { return LibraryJson::write (record); }

class LibraryCases : public testing::TestWithParam<LibraryCase>
{
protected:
    TemporaryLibraryHome home;
};

TEST (LibraryCasesFixture, HoldsCasesOfEveryDamagedReason)
{
    const auto cases = loadCases();
    juce::StringArray reasons;

    for (const auto& c : cases)
        if (c.entry["state"] == juce::var ("damaged"))
            reasons.addIfNotAlreadyThere (c.entry["reason"].toString());

    // Case counts in this sort, so "not JSON" comes before "not a library item".
    reasons.sort (false);
    EXPECT_GT (cases.size(), 20u);
    EXPECT_EQ (reasons.joinIntoString ("|"),
               "made by a newer version|no valid format number|not JSON|not a library "
               "item|the pattern is unreadable|the stack has no readable layer|unknown kind");
}

TEST_P (LibraryCases, AFileReadsAsTheEntryThePageGives)
{
    const auto& c = GetParam();
    const auto file = home.folder.getChildFile ("case.lumeno.json");
    ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr) || c.text.isEmpty());

    // An empty text still needs a file on disk, or the reader would be tested on an absent file.
    if (c.text.isEmpty())
        file.create();

    auto entry = LibraryItemReader::readFile ("case", file).toVar();
    EXPECT_EQ (entry["id"], juce::var ("case"));
    entry.getDynamicObject()->removeProperty ("id");

    // A damaged item is named after its file, which the fixture cannot know, so the name is
    // checked here and removed before the comparison, like the id.
    if (entry["state"] == juce::var ("damaged"))
    {
        EXPECT_EQ (entry["name"], juce::var ("case.lumeno.json"));
        entry.getDynamicObject()->removeProperty ("name");
    }

    EXPECT_EQ (textOf (entry), textOf (c.entry));
}

INSTANTIATE_TEST_SUITE_P (Shared, LibraryCases, testing::ValuesIn (loadCases()),
                          [] (const testing::TestParamInfo<LibraryCase>& param)
                          { return "case" + std::to_string (param.index); });
} // namespace
