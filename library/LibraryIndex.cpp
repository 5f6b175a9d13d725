#include "LibraryIndex.h"

#include "LibraryMemberNames.h"

#include "LibraryId.h"
#include "LibraryItemReader.h"
#include "LibraryJson.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace member = LibraryMemberNames;

namespace
{
// The index's own marker and version: a file without both is not ours, or not this
// version's, and is rebuilt.
constexpr int indexVersion = 1;
const juce::String indexMarker = "lumenoLibraryIndex";

// Below this many files to read, threads cost more than they save.
constexpr size_t filesPerThread = 64;
constexpr unsigned maxThreads = 8;

using Stamp = LibraryPosixFiles::Stamp;

juce::var stampToVar (const Stamp& stamp)
{
    // Texts, not numbers: nanosecond times pass 2^53, which JSON numbers hold only roughly.
    juce::Array<juce::var> parts { juce::String (stamp.size), juce::String (stamp.modifiedNs),
                                   juce::String (stamp.changedNs), juce::String ((juce::int64) stamp.inode) };
    return parts;
}

bool stampFromVar (const juce::var& value, Stamp& stamp)
{
    const auto* parts = value.getArray();

    if (parts == nullptr || parts->size() != 4)
        return false;

    for (const auto& part : *parts)
        if (! part.isString() || ! part.toString().containsOnly ("0123456789"))
            return false;

    stamp = { parts->getReference (0).toString().getLargeIntValue(),
              parts->getReference (1).toString().getLargeIntValue(),
              parts->getReference (2).toString().getLargeIntValue(),
              (juce::uint64) parts->getReference (3).toString().getLargeIntValue() };
    return true;
}

/** An entry as the index stores it is only taken when it is one the reader could give. */
bool isPlausibleEntry (const LibraryEntry& entry, const juce::String& id)
{
    if (entry.id != id)
        return false;

    if (entry.state == LibraryEntry::State::damaged)
        return entry.reason.isNotEmpty() && entry == LibraryEntry::damaged (id, entry.reason);

    return entry.state == LibraryEntry::State::ok && (entry.kind == "pattern" || entry.kind == "stack");
}

/** The records of the index file, by file name; empty when it is missing or not ours. */
std::map<juce::String, std::pair<Stamp, LibraryEntry>> readIndexFile (const juce::File& folder)
{
    std::map<juce::String, std::pair<Stamp, LibraryEntry>> records;
    juce::String text;
    juce::var stored;

    if (! LibraryItemReader::loadText (folder.getChildFile (LibraryIndex::indexFileName), text) ||
        ! LibraryJson::parse (text, stored) || stored[juce::Identifier (indexMarker)] != juce::var (indexVersion))
        return records;

    const auto* files = stored[member::files].getArray();

    if (files == nullptr)
        return records;

    for (const auto& record : *files)
    {
        const auto name = record[member::name].toString();
        Stamp stamp;

        if (! name.endsWith (libraryItemSuffix) || ! stampFromVar (record[member::stamp], stamp))
            continue;

        const auto entry = LibraryEntry::fromVar (record[member::entry]);

        if (isPlausibleEntry (entry, name.dropLastCharacters (libraryItemSuffix.length())))
            records[name] = { stamp, entry };
    }

    return records;
}

juce::String indexText (const std::map<juce::String, std::pair<Stamp, LibraryEntry>>& records)
{
    juce::Array<juce::var> files;

    for (const auto& [name, record] : records)
    {
        auto file = juce::DynamicObject::Ptr (new juce::DynamicObject());
        file->setProperty (member::name, name);
        file->setProperty (member::stamp, stampToVar (record.first));
        file->setProperty (member::entry, record.second.toVar());
        files.add (juce::var (file.get()));
    }

    auto index = juce::DynamicObject::Ptr (new juce::DynamicObject());
    index->setProperty (juce::Identifier (indexMarker), indexVersion);
    index->setProperty (member::files, files);
    return LibraryJson::write (juce::var (index.get())) + "\n";
}

/** Writes the index beside the files. A cache only: a failure (a read-only folder, a full
    disk) leaves the old index, which its stamps keep from being trusted wrongly. */
void writeIndexFile (const juce::File& folder, const juce::String& text)
{
    const auto temp = folder.getChildFile (".lumeno-library-index." +
                                           juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
    const auto* bytes = text.toRawUTF8();

    if (LibraryPosixFiles::writeNewFile (temp, bytes, text.getNumBytesAsUTF8()) != 0)
        return;

    if (LibraryPosixFiles::renameOver (temp, folder.getChildFile (LibraryIndex::indexFileName)) != 0)
        LibraryPosixFiles::removeFile (temp);
}

struct FileToRead
{
    juce::String id;
    juce::File file;
    LibraryEntry entry;
};

/** Reads the item files, on several threads when there are many (a first list without an index). */
void readAll (std::vector<FileToRead>& files)
{
    // A host has its own threads to run: a rebuild, which happens once, takes at most eight.
    const auto cores = std::clamp (std::thread::hardware_concurrency(), 1u, maxThreads);
    const auto threads = std::min<size_t> (files.size() / filesPerThread, cores);
    std::atomic<size_t> next { 0 };

    const auto work = [&]
    {
        for (auto i = next++; i < files.size(); i = next++)
            files[i].entry = LibraryItemReader::readFile (files[i].id, files[i].file);
    };

    std::vector<std::thread> helpers;

    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back (work);

    work();

    for (auto& helper : helpers)
        helper.join();
}

juce::String idOfName (const juce::String& name, const juce::String& suffix)
{
    if (! name.endsWith (suffix))
        return {};

    const auto id = name.dropLastCharacters (suffix.length());
    return isValidLibraryId (id) ? id : juce::String();
}
} // namespace

LibraryIndex& LibraryIndex::shared()
{
    // Never destroyed: a list running on a worker while the process ends must not find
    // its cache gone.
    static auto* index = new LibraryIndex();
    return *index;
}

void LibraryIndex::forgetReadEntries()
{
    const std::scoped_lock guard (lock);
    folders.clear();
}

LibraryIndex::Listing LibraryIndex::list (const juce::File& folder)
{
    std::vector<LibraryPosixFiles::Listed> listed;

    if (const auto error = LibraryPosixFiles::listFolder (folder, libraryItemSuffix, listed); error != 0)
    {
        if (error == ENOENT)
            return {};

        return { {},
                 "The library folder could not be read (" + LibraryPosixFiles::describe (error) +
                     "): " + folder.getFullPathName() };
    }

    const std::scoped_lock guard (lock);
    auto& state = folders[folder.getFullPathName()];

    // The same names with the same stamps in the same order: nothing has changed.
    if (! state.lastScan.empty() && listed == state.lastScan)
        return state.lastListing;

    state.lastListing = listChanged (folder, state.cache, listed);
    state.lastScan = std::move (listed);
    return state.lastListing;
}

LibraryIndex::Listing LibraryIndex::listChanged (const juce::File& folder, FolderCache& cache,
                                                 const std::vector<LibraryPosixFiles::Listed>& listed)
{
    const auto firstListHere = cache.empty();
    std::map<juce::String, std::pair<Stamp, LibraryEntry>> onDisk;

    if (firstListHere)
        onDisk = readIndexFile (folder);

    std::map<juce::String, LibraryEntry> items;
    std::set<juce::String> plainIds;
    std::vector<FileToRead> toRead;
    FolderCache seen;
    auto indexMissed = false;

    for (const auto& file : listed)
    {
        if (const auto midiId = idOfName (file.name, libraryMidiSuffix); midiId.isNotEmpty())
            plainIds.insert (midiId);

        const auto id = idOfName (file.name, libraryItemSuffix);

        if (id.isEmpty())
            continue;

        if (const auto cached = cache.find (file.name); cached != cache.end() && cached->second.stamp == file.stamp)
        {
            seen[file.name] = cached->second;
            continue;
        }

        if (const auto stored = onDisk.find (file.name); stored != onDisk.end() && stored->second.first == file.stamp)
        {
            seen[file.name] = { file.stamp, stored->second.second };
            continue;
        }

        indexMissed = true;
        toRead.push_back ({ id, folder.getChildFile (file.name), {} });
        seen[file.name] = { file.stamp, {} };
    }

    readAll (toRead);

    for (auto& read : toRead)
        seen[read.id + libraryItemSuffix].entry = std::move (read.entry);

    // The index is written when it missed a file or holds one that is gone, and by the
    // first list of a process that found it missing or unusable.
    const auto indexHoldsGone = (firstListHere ? onDisk.size() : cache.size()) != seen.size();

    if (indexMissed || indexHoldsGone)
    {
        std::map<juce::String, std::pair<Stamp, LibraryEntry>> records;

        for (const auto& [name, record] : seen)
            records[name] = { record.stamp, record.entry };

        writeIndexFile (folder, indexText (records));
    }

    cache = std::move (seen);

    Listing listing;

    for (const auto& [name, record] : cache)
    {
        items[record.entry.id] = record.entry;
        plainIds.erase (record.entry.id);
    }

    for (const auto& id : plainIds)
        items[id] = LibraryEntry::plainMidi (id);

    listing.entries.reserve (items.size());

    for (auto& [id, entry] : items)
        listing.entries.push_back (std::move (entry));

    return listing;
}
