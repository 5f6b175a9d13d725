#include "LibraryStore.h"

#include "LibraryMemberNames.h"

#include "LibraryId.h"
#include "LibraryItemReader.h"
#include "LibraryJson.h"
#include "LibraryPosixFiles.h"
#include "LibraryTags.h"

#include "../editor/MidiFileHandOff.h"

#include <cerrno>

namespace member = LibraryMemberNames;

namespace
{
constexpr size_t maxIdBytes = 240;
constexpr int maxNumber = 100000;

// A temp file older than this was left by a crash, not by a write in progress.
constexpr int leftTempAgeSeconds = 24 * 60 * 60;

bool isDiskFull (int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
bool isReadOnly (int error) { return error == EROFS || error == EACCES || error == EPERM; }

juce::String saveError (int error, const juce::File& folder)
{
    if (isDiskFull (error))
        return "The disk is full, so nothing was saved to the library.";

    if (isReadOnly (error))
        return "The library folder is read-only, so nothing was saved: " + folder.getFullPathName();

    return "The library folder could not be written (" + LibraryPosixFiles::describe (error) +
           "), so nothing was saved.";
}

juce::String updateError (int error, const juce::File& folder)
{
    if (isDiskFull (error))
        return "The disk is full, so the item was left as it was.";

    if (isReadOnly (error))
        return "The library folder is read-only, so the item was left as it was: " + folder.getFullPathName();

    return "The item could not be written (" + LibraryPosixFiles::describe (error) + "), so it was left as it was.";
}

/** Writes a new hidden temp file beside the items. Its random part keeps writers apart;
    should two (forked processes seeded alike) still draw the same, the exclusive create
    refuses the second, which draws again. */
int writeTempFile (const juce::File& folder, const juce::String& id, const void* bytes, size_t size, juce::File& temp)
{
    constexpr int attempts = 100;
    juce::Random random;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        temp = folder.getChildFile ("." + id + "." + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8) +
                                    ".tmp");

        if (const auto error = LibraryPosixFiles::writeNewFile (temp, bytes, size); error != EEXIST)
            return error;
    }

    return EEXIST;
}

/** The base with its number: "Name2", or "Name_2" when the base ends in a digit, cut at
    its end so that it stays a valid id. */
juce::String numberedId (juce::String base, int number)
{
    if (number == 1)
        return base;

    for (;;)
    {
        const auto separator = juce::CharacterFunctions::isDigit (base.getLastCharacter()) ? "_" : "";
        const auto id = base + separator + juce::String (number);

        if (id.getNumBytesAsUTF8() <= maxIdBytes || base.length() <= 1)
            return id;

        base = base.dropLastCharacters (1).trimEnd();
    }
}

/** Writes both temp files, removing the first when the second fails. */
int writeTemps (const juce::File& folder, const juce::String& id, const juce::String& itemText, juce::File& jsonTemp,
                const juce::MemoryBlock& midiBytes, juce::File& midiTemp)
{
    if (const auto error = writeTempFile (folder, id, itemText.toRawUTF8(), itemText.getNumBytesAsUTF8(), jsonTemp);
        error != 0)
        return error;

    if (const auto error = writeTempFile (folder, id, midiBytes.getData(), midiBytes.getSize(), midiTemp); error != 0)
    {
        LibraryPosixFiles::removeFile (jsonTemp);
        return error;
    }

    return 0;
}

/** Links the temps to the first free numbered name; the chosen id, or an errno value. */
int linkUnderFreeName (const juce::File& folder, const juce::String& base, const juce::File& jsonTemp,
                       const juce::File& midiTemp, const LibraryStore::SaveHooks& hooks, juce::String& id)
{
    for (int number = 1; number <= maxNumber; ++number)
    {
        const auto candidate = numberedId (base, number);
        const auto jsonFile = libraryFileOf (folder, candidate, libraryItemSuffix);
        const auto midiFile = libraryFileOf (folder, candidate, libraryMidiSuffix);

        // A plain MIDI file of that name takes the name as well: the item would claim it.
        if (jsonFile == juce::File() || midiFile == juce::File() || LibraryPosixFiles::nameExists (midiFile))
            continue;

        if (const auto error = LibraryPosixFiles::linkExclusive (jsonTemp, jsonFile); error == EEXIST)
            continue;
        else if (error != 0)
            return error;

        if (hooks.betweenFiles != nullptr)
            hooks.betweenFiles();

        const auto error = LibraryPosixFiles::linkExclusive (midiTemp, midiFile);

        if (error == 0)
        {
            id = candidate;
            return 0;
        }

        // Another writer took the MIDI name between our two links: our JSON goes again
        // and the next number is tried.
        LibraryPosixFiles::removeFile (jsonFile);

        if (error != EEXIST)
            return error;
    }

    return EEXIST;
}

bool isWholeRating (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return false;

    const auto number = static_cast<double> (value);
    return number >= 0.0 && number <= 5.0 && juce::exactlyEqual (std::floor (number), number);
}

/** Applies the valid members of `changes` to the stored item. */
void applyChanges (juce::DynamicObject& stored, const juce::var& changes)
{
    if (const auto* tags = changes[member::tags].getArray())
    {
        juce::StringArray texts;
        auto allTexts = true;

        for (const auto& tag : *tags)
        {
            allTexts = allTexts && tag.isString();
            texts.add (tag.toString());
        }

        if (allTexts)
        {
            juce::Array<juce::var> cleaned;

            for (const auto& tag : cleanLibraryTags (texts))
                cleaned.add (tag);

            stored.setProperty (member::tags, cleaned);
        }
    }

    if (const auto& rating = changes[member::rating]; isWholeRating (rating))
        stored.setProperty (member::rating, (int) static_cast<double> (rating));

    if (const auto& name = changes[member::name]; name.isString())
        stored.setProperty (member::name, name.toString());
}
} // namespace

LibraryStore::SaveResult LibraryStore::save (const juce::File& folder, const juce::String& itemText,
                                             const juce::MemoryBlock& midiBytes, const juce::String& name,
                                             const SaveHooks& hooks)
{
    if (LibraryItemReader::readEntry ("item", itemText).state != LibraryEntry::State::ok)
        return { {}, "That is not a library item, so nothing was saved." };

    if (midiBytes.isEmpty())
        return { {}, "There is no MIDI to save, so nothing was saved." };

    const auto base = safeFileName (name).dropLastCharacters (libraryMidiSuffix.length());

    if (const auto error = LibraryPosixFiles::makeFolders (folder); error != 0)
        return { {}, saveError (error, folder) };

    LibraryPosixFiles::removeOldTempFiles (folder, leftTempAgeSeconds);

    juce::File jsonTemp, midiTemp;

    if (const auto error = writeTemps (folder, base, itemText, jsonTemp, midiBytes, midiTemp); error != 0)
        return { {}, saveError (error, folder) };

    juce::String id;
    auto error = linkUnderFreeName (folder, base, jsonTemp, midiTemp, hooks, id);

    LibraryPosixFiles::removeFile (jsonTemp);
    LibraryPosixFiles::removeFile (midiTemp);

    // The new names reach the disk only with their folder; until then a power cut could
    // lose an item the user was told is saved.
    if (error == 0)
        error = LibraryPosixFiles::syncFolder (folder);

    if (error != 0)
    {
        if (id.isNotEmpty())
        {
            LibraryPosixFiles::removeFile (libraryFileOf (folder, id, libraryMidiSuffix));
            LibraryPosixFiles::removeFile (libraryFileOf (folder, id, libraryItemSuffix));
        }

        return { {}, saveError (error, folder) };
    }

    return { id, {} };
}

juce::String LibraryStore::update (const juce::File& folder, const juce::String& id, const juce::var& changes)
{
    const auto file = libraryFileOf (folder, id, libraryItemSuffix);

    if (file == juce::File())
        return refusedIdError;

    if (! file.existsAsFile())
        return "That item is no longer in the library.";

    juce::String text;
    juce::var stored;
    const auto parsed = LibraryItemReader::loadText (file, text) && LibraryJson::parse (text, stored);

    if (LibraryItemReader::entryOfParsed (id, parsed, stored).state != LibraryEntry::State::ok)
        return "That item is damaged, so it was left as it is.";

    applyChanges (*stored.getDynamicObject(), changes);

    // The page writes its items as JSON.stringify (item, null, 2) with a line break; this
    // writes the same text for the same members, every number to its last bit.
    const auto updated = LibraryJson::write (stored) + "\n";
    juce::File temp;

    if (const auto error = writeTempFile (folder, id, updated.toRawUTF8(), updated.getNumBytesAsUTF8(), temp);
        error != 0)
        return updateError (error, folder);

    if (const auto error = LibraryPosixFiles::renameOver (temp, file); error != 0)
    {
        LibraryPosixFiles::removeFile (temp);
        return updateError (error, folder);
    }

    if (const auto error = LibraryPosixFiles::syncFolder (folder); error != 0)
        return updateError (error, folder);

    return {};
}

juce::String LibraryStore::remove (const juce::File& folder, const juce::String& id)
{
    const auto jsonFile = libraryFileOf (folder, id, libraryItemSuffix);
    const auto midiFile = libraryFileOf (folder, id, libraryMidiSuffix);

    if (jsonFile == juce::File() || midiFile == juce::File())
        return refusedIdError;

    if (! jsonFile.existsAsFile() && ! midiFile.existsAsFile())
        return "That item is no longer in the library.";

    for (const auto& file : { jsonFile, midiFile })
    {
        if (! file.existsAsFile() || file.moveToTrash() || file.deleteFile())
            continue;

        return "The item could not be deleted: " + file.getFullPathName();
    }

    return {};
}

LibraryStore::ReadResult LibraryStore::read (const juce::File& folder, const juce::String& id)
{
    const auto jsonFile = libraryFileOf (folder, id, libraryItemSuffix);
    const auto midiFile = libraryFileOf (folder, id, libraryMidiSuffix);

    if (jsonFile == juce::File() || midiFile == juce::File())
        return { {}, {}, refusedIdError };

    // The item's text as it is, damaged or not: the page reads it, and says what is wrong.
    ReadResult result;
    juce::MemoryBlock itemBytes;
    const auto hasText = jsonFile.existsAsFile() && jsonFile.loadFileAsData (itemBytes);

    if (hasText)
        result.itemText = itemBytes.toString();

    const auto hasMidi = midiFile.existsAsFile() && midiFile.loadFileAsData (result.midiBytes);

    if (! hasText && ! hasMidi)
        result.error = "That item is no longer in the library.";

    return result;
}
