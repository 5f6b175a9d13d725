/*
 * Checks that the list of a library folder follows the files on disk, whatever its index file
 * says. Each test starts from three saved items, then changes, adds, removes or copies files
 * without going through LibraryStore, or spoils the index. A warm list may use entries this
 * process has already read; a cold one has to get them from the index or the item files.
 * LibraryIndex::shared() is one object for the whole process, so what it remembers can outlast a
 * test.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryJson.h"
#include "library/LibraryPosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
class LibraryIndexTest : public testing::Test
{
protected:
    // Has to be declared first: members are initialised in this order, and the two below are taken
    // from it.
    TemporaryLibraryHome home;
    const juce::File& folder = home.library;
    const juce::File indexFile = home.library.getChildFile (LibraryIndex::indexFileName);

    void SetUp() override
    {
        for (const auto* name : { "One", "Two", "Three" })
            ASSERT_EQ (LibraryStore::save (folder, patternItemText (name), midiBytesFor (name), name).error, "");
    }

    // Gives "id=name" pairs in the order of the listing, so one string comparison covers ids,
    // names and order.
    static juce::String namesListed (const LibraryIndex::Listing& listing)
    {
        juce::StringArray names;

        for (const auto& entry : listing.entries)
            names.add (entry.id + "=" + entry.name);

        return names.joinIntoString ("|");
    }

    juce::String listCold()
    {
        LibraryIndex::shared().forgetReadEntries();
        return namesListed (LibraryIndex::shared().list (folder));
    }

    juce::String listWarm() { return namesListed (LibraryIndex::shared().list (folder)); }

    /** Whether the index file is one of ours with a record for every item file. */
    bool indexIsWhole() const
    {
        juce::var index;

        if (! LibraryJson::parse (indexFile.loadFileAsString(), index))
            return false;

        // Only the number of records is compared, not their names or contents; the lists check
        // those.
        const auto* files = index["files"].getArray();
        return index["lumenoLibraryIndex"] == juce::var (1) && files != nullptr &&
               files->size() == folder.getNumberOfChildFiles (juce::File::findFiles, "*.lumeno.json");
    }
};

TEST_F (LibraryIndexTest, TheFirstListWritesTheIndexAndAColdListReadsTheSame)
{
    EXPECT_FALSE (indexFile.exists());
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    EXPECT_TRUE (indexIsWhole());

    // A list that finds nothing changed has to leave the index text as it was.
    const auto written = indexFile.loadFileAsString();
    EXPECT_EQ (listCold(), "One=One|Three=Three|Two=Two");
    EXPECT_EQ (indexFile.loadFileAsString(), written);
}

// The hardest stale case: the same name, size and modification time, other content.
// Only the change time (which no program can set back) tells the file has changed.
TEST_F (LibraryIndexTest, AFileChangedBehindItsBackKeepingSizeAndTimeIsReadAgain)
{
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    const auto file = folder.getChildFile ("Two.lumeno.json");
    struct stat before
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);

    // The file system's clock moves in steps of a few milliseconds: wait until a new file
    // would get another change time than this one had.
    const auto probe = folder.getChildFile (".probe");
    // The first check sees two fresh, equal stamps, so the body runs at least once. Each pass
    // writes the probe again, until its change time is later than the item file's.
    for (LibraryPosixFiles::Stamp stamp, old; stamp.changedNs <= old.changedNs || old.changedNs == 0;)
    {
        LibraryPosixFiles::stampOf (file, old);
        probe.replaceWithText ("x");
        LibraryPosixFiles::stampOf (probe, stamp);
    }

    auto text = file.loadFileAsString();
    // "Two" and "Owt" have the same length, which keeps the size. Without this check, an item text
    // spelled differently would make the replacement do nothing.
    ASSERT_TRUE (text.contains ("\"name\": \"Two\""));
    {
        // Written in place, as an editor that keeps the file's inode writes it.
        juce::FileOutputStream out (file);
        // The stream opens an existing file at its end, so without the move to 0 and the cut the
        // new text would be appended.
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
        out.writeText (text.replace ("\"name\": \"Two\"", "\"name\": \"Owt\""), false, false, nullptr);
    }
    // The stream is closed by now; a write after this point would move the modification time
    // again. Setting the times back itself gives the file a new change time.
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
    struct stat after
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &after), 0);
    ASSERT_EQ (after.st_size, before.st_size);
    ASSERT_EQ (after.st_ino, before.st_ino);
    ASSERT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Owt");
    // The warm list tests the remembered entry, this one what the index holds after it was
    // corrected.
    EXPECT_EQ (listCold(), "One=One|Three=Three|Two=Owt");
}

TEST_F (LibraryIndexTest, FilesAddedOrRemovedBehindItsBackAreSeen)
{
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    ASSERT_TRUE (folder.getChildFile ("One.lumeno.json").deleteFile());
    ASSERT_TRUE (folder.getChildFile ("Four.lumeno.json").replaceWithText (patternItemText ("Four")));

    // Only the JSON of "One" was deleted. Its MIDI file remains and is listed by itself, under its
    // file name.
    EXPECT_EQ (listWarm(), "Four=Four|One=One.mid|Three=Three|Two=Two");
    // Three item files are left (Four, Three, Two), so the index has to hold three records and
    // none for the lone MIDI file.
    EXPECT_TRUE (indexIsWhole());
    EXPECT_EQ (listCold(), "Four=Four|One=One.mid|Three=Three|Two=Two");
}

class UnusableIndex : public LibraryIndexTest, public testing::WithParamInterface<const char*>
{
};

TEST_P (UnusableIndex, IsRebuiltFromTheFiles)
{
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    ASSERT_TRUE (indexFile.replaceWithText (GetParam()));

    // The list has to be cold: a warm one could answer from memory without the spoiled index
    // mattering.
    EXPECT_EQ (listCold(), "One=One|Three=Three|Two=Two");
    EXPECT_TRUE (indexIsWhole());
}

// In turn: empty, not JSON, cut off, an array, no version member, another version number, and a
// record whose stamp is not an array. If that last record were taken, "Forged" would show in the
// list.
INSTANTIATE_TEST_SUITE_P (
    Texts, UnusableIndex,
    testing::Values (
        "", "garbage", "{\"lumenoLibraryIndex\": 1, \"files\": [", "[1, 2]",
        "{\"files\": [{\"name\": \"One.lumeno.json\", \"stamp\": [\"1\", \"2\", \"3\", \"4\"], \"entry\": {}}]}",
        "{\"lumenoLibraryIndex\": 2, \"files\": []}",
        "{\"lumenoLibraryIndex\": 1, \"files\": [{\"name\": \"One.lumeno.json\", \"stamp\": 5, \"entry\": "
        "{\"id\": \"One\", \"state\": \"ok\", \"kind\": \"pattern\", \"name\": \"Forged\"}}]}"));

// An index of another folder's (a copied folder) names the right files with the wrong
// stamps: none of its records is taken.
TEST_F (LibraryIndexTest, RecordsWhoseStampsDifferAreNotTrusted)
{
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    const auto forged = indexFile.loadFileAsString().replace ("\"name\": \"One\"", "\"name\": \"Forged\"");
    ASSERT_TRUE (forged.contains ("Forged"));
    const auto copy = home.folder.getChildFile ("Copy");
    ASSERT_TRUE (folder.copyDirectoryTo (copy));
    // The copied files have change times of their own, which the stamps in this index do not
    // match. The item file still says "One", so the name in the list tells which of the two was
    // read.
    ASSERT_TRUE (copy.getChildFile (LibraryIndex::indexFileName).replaceWithText (forged));

    LibraryIndex::shared().forgetReadEntries();
    const auto listing = LibraryIndex::shared().list (copy);
    ASSERT_EQ (listing.entries.size(), 3u);
    EXPECT_EQ (listing.entries[0].name, "One");
}

TEST_F (LibraryIndexTest, AReadOnlyFolderStillLists)
{
    EXPECT_EQ (listWarm(), "One=One|Three=Three|Two=Two");
    // Without the index, and with an item that was never listed, the answer has to come from the
    // files.
    ASSERT_TRUE (indexFile.deleteFile());
    ASSERT_TRUE (folder.getChildFile ("Four.lumeno.json").replaceWithText (patternItemText ("Four")));
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

    // Mode 0555 keeps a user other than root from writing a new index here, and the list still has
    // to be complete.
    EXPECT_EQ (listCold(), "Four=Four|One=One|Three=Three|Two=Two");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}
} // namespace
