/*
 * Connects the page's calls to the files of the pattern library. A handler reads its arguments by
 * position, asks for the library folder, lets the store, index or file helpers do the work and
 * passes their result to the completion. Listing takes a longer path: the scan runs on a
 * LibraryListThreads thread, and its answer is posted to the message thread, where the page's
 * alive flag decides whether it is delivered.
 */
#include "LibraryNativeFunctions.h"

#include "../library/LibraryFolder.h"
#include "../library/LibraryId.h"
#include "../library/LibraryIndex.h"
#include "../library/LibraryPosixFiles.h"
#include "../library/LibraryStore.h"
#include "DesktopOpener.h"
#include "LibraryListThreads.h"
#include "MidiFileHandOff.h"
#include "PageSession.h"

namespace
{
/** An id argument: only a text names an item; a number, list or object reads as "",
    which every function refuses. */
juce::String idArgument (const NativeArguments& arguments, int position)
{
    const auto& value = argumentAt (arguments, position);
    return value.isString() ? value.toString() : juce::String();
}

juce::var record (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The Ptr keeps the object alive while members are added; the returned var takes its own
    // reference before this one is released.
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());

    for (const auto& [name, value] : members)
        object->setProperty (name, value);

    return juce::var (object.get());
}

juce::var errorRecord (const juce::String& error) { return record ({ { "error", error } }); }

juce::var listingRecord (const juce::File& folder, const LibraryIndex::Listing& listing)
{
    juce::Array<juce::var> entries;
    entries.ensureStorageAllocated ((int) listing.entries.size());

    for (const auto& entry : listing.entries)
        entries.add (entry.toVar());

    return record ({ { "folder", folder.getFullPathName() }, { "entries", entries }, { "error", listing.error } });
}

void libraryList (PageSession& page, const NativeArguments&, NativeCompletion complete)
{
    // The thread gets its own copy of the alive flag and no reference to the page, which may be
    // destroyed while the scan still runs.
    LibraryListThreads::instance().start (
        [complete = std::move (complete), alive = page.getAliveFlag()]
        {
            // The folder travels with the listing, so the answer names the folder that was scanned
            // even if the setting changes before the message thread delivers it.
            const auto folder = getLibraryFolder();
            auto listing = LibraryIndex::shared().list (folder);
            juce::MessageManager::callAsync (
                [complete, alive, folder, listing = std::move (listing)]
                {
                    // The page that asked may be gone; its completion must not be called then.
                    if (alive->load())
                        complete (listingRecord (folder, listing));
                });
        });
}

void libraryRead (const NativeArguments& arguments, NativeCompletion complete)
{
    const auto read = LibraryStore::read (getLibraryFolder(), idArgument (arguments, 1));
    // An item without MIDI bytes answers with "" here, so the record has the same three members
    // whether or not the read succeeded.
    const auto midi = read.midiBytes.isEmpty()
                          ? juce::String()
                          : juce::Base64::toBase64 (read.midiBytes.getData(), read.midiBytes.getSize());
    complete (record ({ { "item", read.itemText }, { "midi", midi }, { "error", read.error } }));
}

void librarySave (const NativeArguments& arguments, NativeCompletion complete)
{
    // fromBase64 stops at the first malformed group, so a damaged argument arrives as a shorter or
    // empty block, not as an error.
    const auto saved = LibraryStore::save (getLibraryFolder(), textArgument (arguments, 1),
                                           fromBase64 (argumentAt (arguments, 2)), textArgument (arguments, 3));
    complete (record ({ { "id", saved.id }, { "error", saved.error } }));
}

void libraryUpdate (const NativeArguments& arguments, NativeCompletion complete)
{
    complete (
        errorRecord (LibraryStore::update (getLibraryFolder(), idArgument (arguments, 1), argumentAt (arguments, 2))));
}

void libraryDelete (const NativeArguments& arguments, NativeCompletion complete)
{
    complete (errorRecord (LibraryStore::remove (getLibraryFolder(), idArgument (arguments, 1))));
}

void libraryReveal (const NativeArguments&, NativeCompletion complete)
{
    const auto folder = getLibraryFolder();
    // The file manager is asked only after makeFolders returned 0; any other result answers false
    // without opening anything.
    complete (LibraryPosixFiles::makeFolders (folder) == 0 && showInFileManager (folder));
}

void libraryDrag (PageSession& page, const NativeArguments& arguments, NativeCompletion complete)
{
    const auto file = libraryFileOf (getLibraryFolder(), idArgument (arguments, 1), libraryMidiSuffix);
    auto* view = page.getWebView();

    // Moving is not allowed: the receiver copies the file, which stays in the library.
    complete (file.existsAsFile() && view != nullptr &&
              juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, view));
}

} // namespace

void addLibraryNativeFunctions (std::vector<NativeFunctionRow>& table, PageSession& page)
{
    table.push_back ({ "libraryList", withPage (page, libraryList) });
    table.push_back ({ "libraryRead", libraryRead });
    table.push_back ({ "librarySave", librarySave });
    table.push_back ({ "libraryUpdate", libraryUpdate });
    table.push_back ({ "libraryDelete", libraryDelete });
    table.push_back ({ "libraryReveal", libraryReveal });
    table.push_back ({ "libraryDrag", withPage (page, libraryDrag) });
}

// A list's own thread would wait for itself here until the timeout, because its record is marked
// as ended only after its work returns.
bool finishLibraryLists (int timeoutMs) { return LibraryListThreads::instance().waitForAll (timeoutMs); }
