#pragma once

#include <JuceHeader.h>

#include <vector>

/**
    The few file system calls of the library that juce::File does not offer, in one
    place. They are POSIX (Linux and macOS, the targets):
    - an exclusive create by link(), which fails with EEXIST instead of replacing, so two
      writers (threads, instances, processes) saving the same name never overwrite each
      other, and a file appears under its name only whole;
    - fsync of a file and of its folder, so a saved item survives a power cut;
    - errno for every failure, so the user learns whether the disk is full or the folder
      read-only;
    - one readdir with a stat per entry and a stamp with nanoseconds and inode, so a warm
      list costs one stat per file and an edit behind our back is noticed.
    Every member may be called from any thread; each returns 0 or an errno value.
*/
class LibraryPosixFiles
{
public:
    /** What identifies one version of a file for the index cache. */
    struct Stamp
    {
        juce::int64 size = 0;
        juce::int64 modifiedNs = 0;
        juce::int64 changedNs = 0;
        juce::uint64 inode = 0;

        bool operator== (const Stamp&) const = default;
    };

    /** A regular file (or a link to one) directly inside a folder. */
    struct Listed
    {
        juce::String name;
        Stamp stamp;

        bool operator== (const Listed&) const = default;
    };

    /** Creates `file` (which must not exist; mode 0644 less the umask), writes all of
        `bytes`, fsyncs and closes it. On failure the file is removed again. */
    static int writeNewFile (const juce::File& file, const void* bytes, size_t size);

    /** Makes `target` a second name of `source`; EEXIST when `target` exists. */
    static int linkExclusive (const juce::File& source, const juce::File& target);

    /** Renames `source` over `target`, replacing it in one step. */
    static int renameOver (const juce::File& source, const juce::File& target);

    /** Removes a file; 0 when it was not there either. */
    static int removeFile (const juce::File& file);

    /** Flushes the folder's entries (new names, removed names) to the disk. */
    static int syncFolder (const juce::File& folder);

    /** Creates the folder and any missing parents (mode 0755 less the umask); 0 when it exists. */
    static int makeFolders (const juce::File& folder);

    /** Whether anything, a dangling link included, has this name. */
    static bool nameExists (const juce::File& file);

    /** Every regular file in `folder` whose name does not start with ".", in the folder's
        own order (the same while the folder is unchanged). Only names ending in
        `stampedSuffix` get a stamp (the others' stays zero), which saves a stat per
        file whose content does not matter. ENOENT when the folder does not exist. */
    static int listFolder (const juce::File& folder, const juce::String& stampedSuffix, std::vector<Listed>& files);

    /** Removes the hidden files ending in ".tmp" (the temp files of saves, updates and
        index writes) last modified more than `ageSeconds` ago: what a crash left behind.
        A write in progress is seconds old. Failures are ignored. */
    static void removeOldTempFiles (const juce::File& folder, int ageSeconds);

    /** The stamp of one file; an errno value when it cannot be read. */
    static int stampOf (const juce::File& file, Stamp& stamp);

    /** The system's text for an errno value. */
    static juce::String describe (int error);
};
