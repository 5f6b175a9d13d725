#pragma once

#include "LibraryEntry.h"
#include "LibraryPosixFiles.h"

#include <map>
#include <mutex>

/**
    The list of a library folder, with two caches in front of the files so that a folder
    of 10,000 items lists quickly:
    - in this process, the entry of every item file last read, with the file's stamp
      (size, modification and change time in nanoseconds, inode), so a warm list only
      stats the files and reads the ones that changed (and when none changed, gives the
      last list again);
    - on disk, `.lumeno-library-index.json` beside the files, the same records, so the
      first list of a process (a host just started) reads one file instead of thousands.
    The files are the truth: a record counts only while its file's stamp is unchanged, an
    index that is damaged, foreign or of another version is ignored, and the index is
    written again (temp + rename, never over a file of ours) whenever it missed. A
    folder where the index cannot be written still lists. Item files are only read.

    One process-wide instance: every plug-in instance shows the same folder, so they
    share what has been read. All members may be called from any thread; lists run one
    after another.
*/
class LibraryIndex
{
public:
    /** What a list gives: the entries in id order, or an error sentence. */
    struct Listing
    {
        std::vector<LibraryEntry> entries;
        juce::String error;
    };

    /** The process-wide index; never destroyed. */
    static LibraryIndex& shared();

    /** Lists `folder`: a good or damaged entry per `<id>.lumeno.json`, a plain MIDI
        entry per `<id>.mid` without one, hidden names and names that are no valid id
        left out. A folder that does not exist gives no entries and no error. */
    Listing list (const juce::File& folder);

    /** Forgets what this process has read, as a new process would. For tests and benchmarks. */
    void forgetReadEntries();

    /** The name of the index file. */
    static inline const juce::String indexFileName { ".lumeno-library-index.json" };

private:
    struct Cached
    {
        LibraryPosixFiles::Stamp stamp;
        LibraryEntry entry;
    };

    using FolderCache = std::map<juce::String, Cached>;

    /** What the last list of one folder saw and gave. */
    struct FolderState
    {
        FolderCache cache;
        std::vector<LibraryPosixFiles::Listed> lastScan;
        Listing lastListing;
    };

    LibraryIndex() = default;
    Listing listChanged (const juce::File& folder, FolderCache& cache,
                         const std::vector<LibraryPosixFiles::Listed>& listed);

    std::mutex lock;
    std::map<juce::String, FolderState> folders;
};
