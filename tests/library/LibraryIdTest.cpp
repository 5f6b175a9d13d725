/*
 * Checks which ids the library accepts and that a refused one touches no file. One list of awkward
 * names serves twice: as ids, which reading, updating, removing and the path lookup all have to
 * refuse, and as names to save, where the save has to succeed under a valid id inside the folder.
 * Snapshots of the temporary home before and after show what changed on disk.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryId.h"

namespace
{
// Ids a page (or whatever took its place) might send to reach beyond the folder, or to
// touch our own hidden files.
const std::vector<juce::String> refusedIds {
    "../x",
    "/etc/passwd",
    "a/b",
    "..",
    ".",
    ".lumeno-library-index",
    "~root",
    "a\\b",
    "x\ny",
    "x\ty",
    "\x7f",
    "\x1b[31m",
    "",
    juce::String::repeatedString ("a", 241),
    juce::String::repeatedString ("n", 300),
};

class RefusedLibraryId : public testing::TestWithParam<juce::String>
{
protected:
    TemporaryLibraryHome home;
};

TEST (LibraryId, AcceptsNamesOfEveryDaySpelling)
{
    for (const auto* id : { "Acid A minor", "Night drive_2", "x", "a.b", "Ümlaut 🎹", "-dash", "name..dots" })
        EXPECT_TRUE (isValidLibraryId (juce::String::fromUTF8 (id))) << id;

    // The limit counts UTF-8 bytes, not characters: 240 one-byte letters pass, and 241 are among
    // the refused ids.
    EXPECT_TRUE (isValidLibraryId (juce::String::repeatedString ("a", 240)));
    // 120 two-byte letters are 240 bytes; one more is too long for "<id>.lumeno.json".
    EXPECT_TRUE (isValidLibraryId (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 120)));
    EXPECT_FALSE (isValidLibraryId (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 121)));
}

TEST_P (RefusedLibraryId, IsRefusedByEveryFunctionWithoutTouchingTheDisk)
{
    const auto id = GetParam();
    EXPECT_FALSE (isValidLibraryId (id));

    // Files the escaping ids would reach if they were taken as paths.
    const auto lumeno = home.library.getParentDirectory();
    home.library.createDirectory();
    // Taken as a path, "../x" leads from the library folder to this file. It holds a readable
    // item, so a read that followed the id would succeed instead of failing for want of a file.
    lumeno.getChildFile ("x.lumeno.json").replaceWithText (patternItemText ("outside"));
    lumeno.getChildFile ("x.mid").replaceWithText ("MThd outside");
    home.library.getChildFile (".lumeno-library-index.lumeno.json").replaceWithText (patternItemText ("hidden"));
    const auto before = treeOf (home.folder);

    // The exact error matters: a "not found" would mean that the id had got as far as the disk.
    EXPECT_EQ (LibraryStore::read (home.library, id).error, LibraryStore::refusedIdError);
    EXPECT_EQ (LibraryStore::update (home.library, id, juce::JSON::parse ("{\"rating\": 5, \"name\": \"x\"}")),
               LibraryStore::refusedIdError);
    EXPECT_EQ (LibraryStore::remove (home.library, id), LibraryStore::refusedIdError);
    EXPECT_EQ (libraryFileOf (home.library, id, libraryMidiSuffix), juce::File());

    EXPECT_EQ (treeOf (home.folder), before);
}

INSTANTIATE_TEST_SUITE_P (Ids, RefusedLibraryId, testing::ValuesIn (refusedIds));

TEST (LibraryId, SavedNamesThatTryToEscapeStayInsideTheFolder)
{
    TemporaryLibraryHome home;
    const auto before = treeOf (home.folder);

    for (const auto& name : refusedIds)
    {
        const auto saved = LibraryStore::save (home.library, patternItemText (name), midiBytesFor (name), name);
        ASSERT_EQ (saved.error, "") << name;
        EXPECT_TRUE (isValidLibraryId (saved.id)) << saved.id;
        EXPECT_TRUE (home.library.getChildFile (saved.id + ".mid").existsAsFile()) << saved.id;
    }

    // Everything new lies in the library folder, nothing beside it changed.
    auto after = treeOf (home.folder);
    // Leaves only what lies outside Songs/Lumeno, which the saves may not have changed.
    std::erase_if (after, [] (const auto& file) { return file.first.startsWith ("Songs/Lumeno"); });
    EXPECT_EQ (after, before);
    // Each save adds an item and its MIDI file, so 15 names make 30 files; fewer would mean that
    // one save replaced another's. Nothing is listed in this test, as that would add the index
    // file to the count.
    EXPECT_EQ (namesIn (home.library).size(), 2 * (int) refusedIds.size());
}
} // namespace
