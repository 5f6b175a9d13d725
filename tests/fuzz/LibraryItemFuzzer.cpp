// Any text as a library item file. A library folder is the user's to copy, sync and
// edit by hand, so whatever an item file holds must list as a good or a damaged entry,
// never crash the host, and never be changed by us. For each input this checks:
// - the strict JSON reader: what it parses writes back to a text that parses to the
//   same text again (no number loses a bit on the way);
// - the item reader: a good entry holds only values the page can show, a damaged one
//   one of the page's reasons;
// - the folder: the text saved as an item lists as the reader read it, through the
//   index and without it; a change of tags and rating keeps every other member to the
//   letter; a text that is not a good item is refused and leaves nothing behind; a
//   damaged file put there by hand keeps its bytes through a list and a refused update.
#include "FuzzChecks.h"
#include "FuzzEntryPoints.h"
#include "FuzzText.h"
#include "library/LibraryIndex.h"
#include "library/LibraryItemReader.h"
#include "library/LibraryJson.h"
#include "library/LibraryStore.h"
#include "library/LibraryTags.h"

#include <unistd.h>

namespace
{
juce::File folder;

void removeFolder() { folder.deleteRecursively(); }

const juce::StringArray partIds { "lead",   "acid",  "arp",    "bass",  "offbass",
                                  "rumble", "reese", "chords", "stabs", "drums" };
const juce::StringArray scaleIds { "minor", "harm", "phryg", "major" };
const juce::StringArray damagedReasons { "not JSON",
                                         "not a library item",
                                         "no valid format number",
                                         "made by a newer version",
                                         "the pattern is unreadable",
                                         "the stack has no readable layer",
                                         "unknown kind" };

// One MIDI header is enough: the store keeps the bytes it is given and never reads them.
const juce::MemoryBlock someMidiBytes { "MThd\0\0\0\6\0\0\0\1\0\x60", 14 };

void checkJsonRoundTrip (const juce::String& text)
{
    juce::var parsed;
    if (! LibraryJson::parse (text, parsed))
        return;

    const auto written = LibraryJson::write (parsed);
    juce::var again;
    requireThat (LibraryJson::parse (written, again), "what the JSON writer writes parses again");
    requireThat (LibraryJson::write (again) == written, "JSON written and read again writes the same text");
}

/** Tags a reader gave are already clean: cleaning them again changes nothing. */
bool tagsAreClean (const juce::StringArray& tags) { return ! tags.contains ({}) && cleanLibraryTags (tags) == tags; }

void checkEntry (const LibraryEntry& entry)
{
    if (entry.state == LibraryEntry::State::damaged)
    {
        requireThat (damagedReasons.contains (entry.reason), "a damaged entry gives one of the page's reasons");
        return;
    }

    requireThat (entry.state == LibraryEntry::State::ok, "an item file reads as good or damaged");
    requireThat (entry.kind == "pattern" || entry.kind == "stack", "a good entry is a pattern or a stack");
    requireThat (partIds.contains (entry.part), "a good entry's part is one of the ten");
    requireThat (scaleIds.contains (entry.scale), "a good entry's scale is one of the four");
    requireThat (entry.root >= 0 && entry.root <= 11, "a good entry's root is a pitch class");
    requireThat (entry.bars == 2 || entry.bars == 4 || entry.bars == 8 || entry.bars == 16,
                 "a good entry's length is a bar choice");
    requireThat (std::isfinite (entry.bpm) && entry.bpm > 0, "a good entry's tempo is a positive number");
    requireThat (entry.rating >= 0 && entry.rating <= 5, "a good entry's rating is 0 to 5");
    requireThat (entry.savedAt.isEmpty() || (entry.savedAt.length() == 24 && entry.savedAt.endsWithChar ('Z')),
                 "a good entry's time is empty or full ISO-8601 text in UTC");
    requireThat (tagsAreClean (entry.tags),
                 "a good entry's tags are clean: none empty, none repeated, none with blanks at an end");
}

/** Every file in the folder but the index, hidden temp files included. */
juce::StringArray filesLeftIn (const juce::File& where)
{
    juce::StringArray names;
    for (const auto& file : where.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (file.getFileName() != LibraryIndex::indexFileName)
            names.add (file.getFileName());
    return names;
}

bool writeByHand (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    return out.openedOk() && out.setPosition (0) && out.truncate().wasOk() &&
           out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && (out.flush(), out.getStatus().wasOk());
}

/** The members of an item other than the ones an update may change, as one text. */
juce::String unchangedMembers (const juce::File& file)
{
    juce::var stored;
    requireThat (LibraryJson::parse (file.loadFileAsString(), stored), "an item file we wrote is JSON");
    if (auto* object = stored.getDynamicObject())
    {
        object->removeProperty ("tags");
        object->removeProperty ("rating");
    }
    return LibraryJson::write (stored);
}

void checkGoodItemInTheFolder (const juce::String& text, const LibraryEntry& read)
{
    const auto saved = LibraryStore::save (folder, text, someMidiBytes, "Fuzzed");
    requireThat (saved.error.isEmpty() && saved.id == "Fuzzed", "a good item is saved under its name");

    const auto itemFile = folder.getChildFile (saved.id + ".lumeno.json");
    requireThat (itemFile.loadFileAsString() == text, "a saved item file holds the text as given");

    LibraryIndex::shared().forgetReadEntries();
    for (auto round = 0; round < 2; ++round) // from the files, then through the index
    {
        const auto listing = LibraryIndex::shared().list (folder);
        requireThat (listing.error.isEmpty() && listing.entries.size() == 1, "the folder lists its one item");
        auto expected = read;
        expected.id = saved.id;
        requireThat (listing.entries.front() == expected, "the list shows the item as the reader reads it");
    }

    const auto before = unchangedMembers (itemFile);
    auto changes = juce::DynamicObject::Ptr (new juce::DynamicObject());
    changes->setProperty ("tags", juce::Array<juce::var> { "fuzz", " Fuzz " });
    changes->setProperty ("rating", 3);
    requireThat (LibraryStore::update (folder, saved.id, juce::var (changes.get())).isEmpty(),
                 "a good item takes new tags and a rating");
    requireThat (unchangedMembers (itemFile) == before, "an update keeps every other member to the letter");

    const auto updated = LibraryItemReader::readFile (saved.id, itemFile);
    requireThat (updated.state == LibraryEntry::State::ok && updated.rating == 3 &&
                     updated.tags == juce::StringArray { "fuzz" },
                 "an updated item reads with its new tags and rating");
    requireThat (LibraryStore::remove (folder, saved.id).isEmpty(), "a saved item can be removed");
}

void checkDamagedItemInTheFolder (const juce::String& text)
{
    const auto saved = LibraryStore::save (folder, text, someMidiBytes, "Fuzzed");
    requireThat (saved.error.isNotEmpty() && filesLeftIn (folder).isEmpty(),
                 "a text that is no good item is refused and leaves nothing behind");

    // Put there by hand, as a user or another program might.
    const auto itemFile = folder.getChildFile ("Fuzzed.lumeno.json");
    requireThat (writeByHand (itemFile, text), "the fuzz folder takes a file");
    const auto bytes = itemFile.loadFileAsString();

    const auto listing = LibraryIndex::shared().list (folder);
    requireThat (listing.entries.size() == 1 && listing.entries.front().state == LibraryEntry::State::damaged,
                 "a damaged file lists as damaged");
    requireThat (LibraryStore::update (folder, "Fuzzed", juce::var (new juce::DynamicObject())).isNotEmpty(),
                 "a damaged item is not updated");
    requireThat (itemFile.loadFileAsString() == bytes, "a damaged file keeps its bytes");
    requireThat (itemFile.deleteFile(), "the fuzz folder lets go of the file");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("lumeno-fuzz-library-" + juce::String (getpid()));
    folder.deleteRecursively();
    requireThat (folder.createDirectory().wasOk(), "the folder is made");
    std::atexit (removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = textFromBytes ({ reinterpret_cast<const char*> (data), size });
    checkJsonRoundTrip (text);

    const auto entry = LibraryItemReader::readEntry ("Fuzzed", text);
    checkEntry (entry);

    // What the index file keeps of an entry must give the entry back.
    requireThat (LibraryEntry::fromVar (entry.toVar()) == entry, "an entry survives its record");

    if (entry.state == LibraryEntry::State::ok)
        checkGoodItemInTheFolder (text, entry);
    else
        checkDamagedItemInTheFolder (text);

    requireThat (filesLeftIn (folder).isEmpty(), "nothing is left in the folder after an input");
    return 0;
}
