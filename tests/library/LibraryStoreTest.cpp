/*
 * Exercises saving, listing, reading, updating and deleting library items in a folder under a
 * temporary home, judging by error texts, listed ids and the files on disk. A saved item is a pair
 * of files sharing an id, one ending in .lumeno.json and one in .mid. LibraryStore works on the
 * pair, and LibraryIndex::shared() lists the folder. That index is one object shared by the tests,
 * so listCold() makes it forget its read entries where a test must not lean on them. An empty
 * error text means success throughout.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryJson.h"
#include "library/LibraryPosixFiles.h"

namespace
{
// An item as the page writes it, with notes at beats no shorter decimal text holds and
// members this version does not know.
const juce::String itemWithUnknownMembers = "{\n"
                                            "  \"format\": 1,\n"
                                            "  \"kind\": \"pattern\",\n"
                                            "  \"name\": \"Acid A minor\",\n"
                                            "  \"savedAt\": \"2026-12-18T10:00:00.000Z\",\n"
                                            "  \"tags\": [],\n"
                                            "  \"rating\": 0,\n"
                                            "  \"bpm\": 138,\n"
                                            "  \"swing\": 0.2,\n"
                                            "  \"shape\": {},\n"
                                            "  \"pattern\": {\n"
                                            "    \"name\": \"A acid #12\",\n"
                                            "    \"bars\": 4,\n"
                                            "    \"root\": 9,\n"
                                            "    \"scale\": \"minor\",\n"
                                            "    \"part\": \"acid\",\n"
                                            "    \"notes\": [\n"
                                            "      {\n"
                                            "        \"p\": 57,\n"
                                            "        \"s\": 0.30000000000000004,\n"
                                            "        \"d\": 0.3333333333333333,\n"
                                            "        \"v\": 100\n"
                                            "      },\n"
                                            "      {\n"
                                            "        \"p\": 60,\n"
                                            "        \"s\": 1e-7,\n"
                                            "        \"d\": 4294967295,\n"
                                            "        \"v\": 101\n"
                                            "      }\n"
                                            "    ],\n"
                                            "    \"seed\": 4294967295,\n"
                                            "    \"mood\": \"from a newer page\"\n"
                                            "  },\n"
                                            "  \"future\": {\n"
                                            "    \"kept\": true\n"
                                            "  }\n"
                                            "}\n";

juce::String fileText (const juce::File& file) { return file.loadFileAsString(); }

// Forgetting first means the listing cannot be answered from entries remembered by an earlier
// call. Use it when a test has to prove what is found on disk.
LibraryIndex::Listing listCold (const juce::File& folder)
{
    LibraryIndex::shared().forgetReadEntries();
    return LibraryIndex::shared().list (folder);
}

// Joining the ids lets one comparison check their number, their order and their spelling together.
juce::String idsOf (const LibraryIndex::Listing& listing)
{
    juce::StringArray ids;

    for (const auto& entry : listing.entries)
        ids.add (entry.id);

    return ids.joinIntoString ("|");
}

class LibraryStoreTest : public testing::Test
{
protected:
    TemporaryLibraryHome home;
    // This refers into home, so home must stay declared above it: members are built in the order
    // of declaration and destroyed in reverse.
    const juce::File& folder = home.library;
};

TEST_F (LibraryStoreTest, TheFolderIsTheOneUserDirsNamesForMusic)
{
    EXPECT_EQ (getLibraryFolder(), home.library);
    // Asking for the folder's path must not create it; the folder may appear only once something
    // is saved.
    EXPECT_FALSE (home.library.exists());
}

TEST_F (LibraryStoreTest, AFolderThatDoesNotExistYetListsNothingWithoutError)
{
    const auto listing = LibraryIndex::shared().list (folder);
    EXPECT_TRUE (listing.entries.empty());
    EXPECT_EQ (listing.error, "");
    // Listing must leave a missing folder missing, so merely looking at the library writes nothing
    // to the user's music folder.
    EXPECT_FALSE (folder.exists());
}

TEST_F (LibraryStoreTest, SavedItemsListReadUpdateAndDelete)
{
    // The wanted name carries an extension on purpose: the id must come out as "Acid A minor", or
    // the files would end in ".mid.mid".
    const auto saved = LibraryStore::save (folder, itemWithUnknownMembers, midiBytesFor ("acid"), "Acid A minor.mid");
    ASSERT_EQ (saved.error, "");
    EXPECT_EQ (saved.id, "Acid A minor");
    // No index file is expected yet, as nothing has been listed; it shows up in the later check,
    // after list() has run.
    EXPECT_EQ (namesIn (folder).joinIntoString ("|"), "Acid A minor.lumeno.json|Acid A minor.mid");

    const auto listing = LibraryIndex::shared().list (folder);
    ASSERT_EQ (listing.entries.size(), 1u);
    const auto& entry = listing.entries[0];
    EXPECT_EQ (entry.state, LibraryEntry::State::ok);
    EXPECT_EQ (entry.name, "Acid A minor");
    EXPECT_EQ (entry.part, "acid");
    EXPECT_EQ (entry.bpm, 138.0);

    const auto read = LibraryStore::read (folder, saved.id);
    EXPECT_EQ (read.error, "");
    // The text must come back exactly as it was given, with its unknown members and its final line
    // break, not as a rewritten equivalent.
    EXPECT_EQ (read.itemText, itemWithUnknownMembers);
    EXPECT_EQ (read.midiBytes, midiBytesFor ("acid"));

    // The tags show the tidying rules: " dark " is trimmed, "Dark" is then dropped as a repeat
    // that differs only in case, and "303" stays, which leaves dark|303.
    const auto changes =
        juce::JSON::parse ("{\"tags\": [\" dark \", \"Dark\", \"303\"], \"rating\": 3, \"name\": \"Renamed\"}");
    ASSERT_EQ (LibraryStore::update (folder, saved.id, changes), "");

    // The same text but for the three members: every note's number to its last bit, the
    // unknown members and the layout are kept.
    const auto expected = itemWithUnknownMembers.replace ("\"name\": \"Acid A minor\"", "\"name\": \"Renamed\"")
                              .replace ("\"tags\": []", "\"tags\": [\n    \"dark\",\n    \"303\"\n  ]")
                              .replace ("\"rating\": 0", "\"rating\": 3");
    // Comparing the whole file shows that nothing else moved. The replacement of "name" above hits
    // only the item's own name, because the pattern inside is called "A acid #12".
    EXPECT_EQ (fileText (folder.getChildFile ("Acid A minor.lumeno.json")), expected);

    // This list follows an earlier one in the same process, so it also proves that the shared
    // index notices the changed file and does not answer with the old entry.
    const auto updated = LibraryIndex::shared().list (folder);
    ASSERT_EQ (updated.entries.size(), 1u);
    // Renaming changes the "name" member only. The id and both file names stay, so an id the page
    // already holds remains usable.
    EXPECT_EQ (updated.entries[0].id, "Acid A minor");
    EXPECT_EQ (updated.entries[0].name, "Renamed");
    EXPECT_EQ (updated.entries[0].tags.joinIntoString ("|"), "dark|303");
    EXPECT_EQ (updated.entries[0].rating, 3);
    EXPECT_EQ (namesIn (folder).joinIntoString ("|"),
               ".lumeno-library-index.json|Acid A minor.lumeno.json|Acid A minor.mid");

    ASSERT_EQ (LibraryStore::remove (folder, saved.id), "");
    EXPECT_TRUE (LibraryIndex::shared().list (folder).entries.empty());
    EXPECT_EQ (namesIn (folder).joinIntoString ("|"), ".lumeno-library-index.json");
    // Once the item has gone, each operation reports that by its error text; a second delete is
    // not silently counted as a success.
    EXPECT_EQ (LibraryStore::remove (folder, saved.id), "That item is no longer in the library.");
    EXPECT_EQ (LibraryStore::update (folder, saved.id, changes), "That item is no longer in the library.");
    EXPECT_EQ (LibraryStore::read (folder, saved.id).error, "That item is no longer in the library.");
}

TEST_F (LibraryStoreTest, DeleteMovesBothFilesToTheTrashWhenThereIsOne)
{
    // The trash folder is made by hand first, since the behaviour under test depends on its being
    // there.
    const auto trash = home.folder.getChildFile (".local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory());
    ASSERT_EQ (LibraryStore::save (folder, patternItemText ("Kept"), midiBytesFor ("kept"), "Kept").error, "");

    ASSERT_EQ (LibraryStore::remove (folder, "Kept"), "");
    // Both halves of the pair must arrive under their own names, so that the item can be put back
    // whole.
    EXPECT_EQ (namesIn (trash).joinIntoString ("|"), "Kept.lumeno.json|Kept.mid");
    EXPECT_EQ (trash.getChildFile ("Kept.lumeno.json").loadFileAsString(), patternItemText ("Kept"));
}

TEST_F (LibraryStoreTest, UpdateIgnoresInvalidChanges)
{
    ASSERT_EQ (LibraryStore::save (folder, itemWithUnknownMembers, midiBytesFor ("a"), "Odd").error, "");

    // Each member is judged by itself: one tag that is not a string spoils the whole tag list,
    // ratings of 6, -1 and 2.5 are refused, and a name must be text. Changes that are no object at
    // all count as no changes.
    for (const auto* changes : { "{\"tags\": [\"a\", 3], \"rating\": 6, \"name\": 5}", "{\"rating\": 2.5}",
                                 "{\"rating\": -1, \"tags\": \"a\"}", "[1]", "null", "{}" })
    {
        // Ignored changes are not an error, so the result stays empty. As the file must be
        // unchanged after each pass, every pass starts from the same item.
        EXPECT_EQ (LibraryStore::update (folder, "Odd", juce::JSON::parse (changes)), "") << changes;
        EXPECT_EQ (fileText (folder.getChildFile ("Odd.lumeno.json")), itemWithUnknownMembers) << changes;
    }
}

// One row of the numbering table: the files already in the folder, separated by "|", the name
// asked for, and the ids that three saves in a row must get.
struct NumberingCase
{
    const char* existing;
    const char* name;
    const char* expectedIds;
};

class LibraryNumbering : public testing::TestWithParam<NumberingCase>
{
protected:
    TemporaryLibraryHome home;
};

TEST_P (LibraryNumbering, TakenNamesAreNumbered)
{
    const auto& [existing, name, expectedIds] = GetParam();
    home.library.createDirectory();

    // Only the presence of these files matters, so their content is a mere stub. An empty string
    // gives no tokens and leaves the folder empty.
    for (const auto& file : juce::StringArray::fromTokens (existing, "|", ""))
        home.library.getChildFile (file).replaceWithText ("MThd");

    juce::StringArray ids;

    // The same name is saved three times, so the second and third saves must also step around the
    // files made by the ones before.
    for (int i = 0; i < 3; ++i)
    {
        const auto saved = LibraryStore::save (home.library, patternItemText (name), midiBytesFor (name), name);
        ASSERT_EQ (saved.error, "");
        ids.add (saved.id);
    }

    EXPECT_EQ (ids.joinIntoString ("|"), expectedIds);
}

// Either file of a pair takes a name: with Loop.mid present the first save becomes Loop2, and with
// Loop2.lumeno.json present the saves run Loop, Loop3, Loop4. A name ending in a digit gets an
// underscore, so "Take 1" becomes "Take 1_2" and cannot be mistaken for "Take 12". An empty name
// falls back to "Lumeno".
INSTANTIATE_TEST_SUITE_P (Names, LibraryNumbering,
                          testing::Values (NumberingCase { "", "Name", "Name|Name2|Name3" },
                                           NumberingCase { "", "Take 1", "Take 1|Take 1_2|Take 1_3" },
                                           NumberingCase { "Loop.mid", "Loop", "Loop2|Loop3|Loop4" },
                                           NumberingCase { "Loop2.lumeno.json", "Loop", "Loop|Loop3|Loop4" },
                                           NumberingCase { "", "Acid.MID", "Acid|Acid2|Acid3" },
                                           NumberingCase { "", "", "Lumeno|Lumeno2|Lumeno3" }));

TEST_F (LibraryStoreTest, ANumberedLongNameStaysAValidId)
{
    // 300 one-byte letters exceed the 240 bytes checked below, so the name has to be shortened,
    // and shortened far enough that the number added to the later copies fits as well.
    const auto name = juce::String::repeatedString ("n", 300);

    for (int i = 0; i < 3; ++i)
    {
        const auto saved = LibraryStore::save (folder, patternItemText ("long"), midiBytesFor ("long"), name);
        ASSERT_EQ (saved.error, "");
        EXPECT_LE (saved.id.getNumBytesAsUTF8(), 240u);
    }

    // Three entries show that the shortened names did not collide and overwrite one another, and
    // that the ids are still accepted when listing.
    EXPECT_EQ (LibraryIndex::shared().list (folder).entries.size(), 3u);
}

TEST_F (LibraryStoreTest, RefusesATextThatIsNoGoodItemAndEmptyMidiCreatingNothing)
{
    // The third text is complete but for its format number, 2, so a newer format is refused when
    // saving just as broken text is.
    for (const auto* text :
         { "", "{}", "{\"format\": 2, \"kind\": \"pattern\", \"pattern\": {\"notes\": []}}", "not json" })
        EXPECT_EQ (LibraryStore::save (folder, text, midiBytesFor ("x"), "x").error,
                   "That is not a library item, so nothing was saved.");

    EXPECT_EQ (LibraryStore::save (folder, patternItemText ("x"), {}, "x").error,
               "There is no MIDI to save, so nothing was saved.");
    // Both refusals must come before the folder is created, so a failed first save leaves no empty
    // folder behind.
    EXPECT_FALSE (folder.exists());
}

TEST_F (LibraryStoreTest, PlainMidiFilesAreListedAndHiddenOrOddNamesAreNot)
{
    folder.createDirectory();
    folder.getChildFile ("Bass line.mid").replaceWithText ("MThd bass");
    folder.getChildFile (".Hidden.mid").replaceWithText ("MThd");
    folder.getChildFile (".Acid.1234abcd.tmp").replaceWithText (patternItemText ("temp"));
    folder.getChildFile ("~home.mid").replaceWithText ("MThd");
    folder.getChildFile ("Notes.txt").replaceWithText ("text");
    // A directory whose name ends in .mid must not be listed either: the name alone does not make
    // an entry.
    folder.getChildFile ("Folder.mid").createDirectory();
    ASSERT_EQ (LibraryStore::save (folder, patternItemText ("Item"), midiBytesFor ("item"), "Item").error, "");

    const auto listing = LibraryIndex::shared().list (folder);
    // "Item" appears once although it has a .mid file too: a MIDI file with an item file beside it
    // is part of that item, not an entry of its own.
    EXPECT_EQ (idsOf (listing), "Bass line|Item");
    // A plain MIDI file has no item data, so its entry carries three members only. Its name keeps
    // the extension, while its id does not.
    EXPECT_EQ (LibraryJson::write (listing.entries[0].toVar()),
               "{\n  \"id\": \"Bass line\",\n  \"state\": \"midi\",\n  \"name\": \"Bass line.mid\"\n}");

    const auto read = LibraryStore::read (folder, "Bass line");
    EXPECT_EQ (read.error, "");
    EXPECT_EQ (read.itemText, "");
    EXPECT_EQ (read.midiBytes.toString(), "MThd bass");
    // There is no item file to hold a rating, so the update is refused and is not expected to
    // create one.
    EXPECT_EQ (LibraryStore::update (folder, "Bass line", juce::JSON::parse ("{\"rating\": 1}")),
               "That item is no longer in the library.");
}

// Damaged files are the user's to mend: no list, index rebuild or update may change a byte.
TEST_F (LibraryStoreTest, DamagedFilesAreListedAndNeverChanged)
{
    folder.createDirectory();
    // The lengths are given explicitly because some contents include NUL bytes, at which a C
    // string would end. In "Nul after JSON" the first 58 bytes are a complete item and a NUL and
    // an "x" make 60, so a reader that stopped at the NUL would wrongly accept it. "Truncated"
    // keeps just the first 60 bytes of a good item.
    const std::map<juce::String, juce::MemoryBlock> damaged {
        { "Truncated", juce::MemoryBlock (patternItemText ("t").toRawUTF8(), 60) },
        { "Foreign", juce::MemoryBlock ("{\"v\": 1, \"settings\": {}}", 24) },
        { "Binary", juce::MemoryBlock ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) },
        { "Nul after JSON",
          juce::MemoryBlock ("{\"format\": 1, \"kind\": \"pattern\", \"pattern\": {\"notes\": []}}\0x", 60) },
        { "Future", juce::MemoryBlock ("{\"format\": 2, \"kind\": \"pattern\", \"pattern\": {\"notes\": []}}", 58) },
    };
    std::map<juce::String, LibraryPosixFiles::Stamp> stamps;

    for (const auto& [id, bytes] : damaged)
    {
        const auto file = folder.getChildFile (id + ".lumeno.json");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // The stamps are taken before the first list or update, so the comparison at the end
        // covers everything done in between.
        ASSERT_EQ (LibraryPosixFiles::stampOf (file, stamps[id]), 0);
    }

    const auto listing = listCold (folder);
    ASSERT_EQ (listing.entries.size(), damaged.size());
    juce::StringArray reasons;

    for (const auto& entry : listing.entries)
    {
        EXPECT_EQ (entry.state, LibraryEntry::State::damaged) << entry.id;
        // A rating of 5 is a valid change, so the refusal can only come from the damage to the
        // item.
        EXPECT_EQ (LibraryStore::update (folder, entry.id, juce::JSON::parse ("{\"rating\": 5}")),
                   "That item is damaged, so it was left as it is.");
        reasons.add (entry.id + ": " + entry.reason);
    }

    // The reasons tell a file without a format number from one whose number is too new, so the
    // user can see which item needs a newer version and which is simply foreign.
    EXPECT_EQ (reasons.joinIntoString ("|"), "Binary: not JSON|Foreign: no valid format number|Future: made by a newer "
                                             "version|Nul after JSON: not JSON|Truncated: not JSON");

    // With the index file itself unreadable, the cold list has to work from the item files again.
    // The warm list after it must agree, so the rebuilt state is checked too.
    folder.getChildFile (LibraryIndex::indexFileName).replaceWithText ("garbage");
    EXPECT_EQ (listCold (folder).entries.size(), damaged.size());
    EXPECT_EQ (LibraryIndex::shared().list (folder).entries.size(), damaged.size());

    for (const auto& [id, bytes] : damaged)
    {
        const auto file = folder.getChildFile (id + ".lumeno.json");
        juce::MemoryBlock now;
        ASSERT_TRUE (file.loadFileAsData (now));
        EXPECT_EQ (now, bytes) << id;
        LibraryPosixFiles::Stamp stamp;
        ASSERT_EQ (LibraryPosixFiles::stampOf (file, stamp), 0);
        // Equal bytes alone would not reveal a file that was rewritten with the same content, so
        // the stamp is compared as well.
        EXPECT_EQ (stamp, stamps[id]) << id;
    }
}
} // namespace
