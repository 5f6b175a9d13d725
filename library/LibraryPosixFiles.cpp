/*
 * Makes, links, renames, lists and removes files through POSIX calls; those that report errors
 * return 0 or an errno value, which describe turns into text. Content and names are flushed
 * separately: writeNewFile syncs the bytes, while a name made, moved or removed needs syncFolder
 * on its folder afterwards. listFolder and stampOf fill their stamps through the same helper, so a
 * stamp from one can be compared with a stamp from the other.
 */
#include "LibraryPosixFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::int64 nanoseconds (const timespec& time) { return (juce::int64) time.tv_sec * 1000000000 + time.tv_nsec; }

// macOS names the nanosecond times of struct stat differently.
#if JUCE_MAC
const timespec& modifiedTime (const struct stat& info) { return info.st_mtimespec; }
const timespec& changedTime (const struct stat& info) { return info.st_ctimespec; }
#else
const timespec& modifiedTime (const struct stat& info) { return info.st_mtim; }
const timespec& changedTime (const struct stat& info) { return info.st_ctim; }
#endif

// Several signs of change together: a file renamed over another brings its own inode number even
// if size and modification time match, and the change time moves when a program sets the
// modification time back.
LibraryPosixFiles::Stamp stampOfInfo (const struct stat& info)
{
    return { (juce::int64) info.st_size, nanoseconds (modifiedTime (info)), nanoseconds (changedTime (info)),
             (juce::uint64) info.st_ino };
}

// Closes in either case, but the earlier error wins, as it names the real cause. A close can
// itself report a failed write, so its result counts when nothing failed before.
int closeKeepingError (int descriptor, int error)
{
    const auto closed = ::close (descriptor);
    return error != 0 ? error : (closed == 0 ? 0 : errno);
}

int writeAll (int descriptor, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        // A write may take fewer bytes than asked: if 6 of 10 go through, the next round offers
        // the remaining 4.
        bytes += written;
        size -= (size_t) written;
    }

    return 0;
}
} // namespace

int LibraryPosixFiles::writeNewFile (const juce::File& file, const void* bytes, size_t size)
{
    const auto path = file.getFullPathName().toStdString();
    // O_EXCL makes an existing name fail with EEXIST. That returns before the unlink below, so a
    // file that was already there is not removed.
    const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return errno;

    auto error = writeAll (descriptor, static_cast<const char*> (bytes), size);

    // Synced before the close, while the descriptor is still open, so success means the system
    // accepted the bytes for storage and not just into its cache.
    if (error == 0 && ::fsync (descriptor) != 0)
        error = errno;

    error = closeKeepingError (descriptor, error);

    // Leaves no partly written file under the name. The error is already saved, so unlink may
    // change errno.
    if (error != 0)
        ::unlink (path.c_str());

    return error;
}

int LibraryPosixFiles::linkExclusive (const juce::File& source, const juce::File& target)
{
    // link refuses an existing target with EEXIST, in one step with no gap between test and
    // creation. The source keeps its name, so the file then has two.
    return ::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0 ? 0 : errno;
}

int LibraryPosixFiles::renameOver (const juce::File& source, const juce::File& target)
{
    // Replaces an existing target in one step: others see the old file or the new one. Both paths
    // must be on the same file system.
    return ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0 ? 0 : errno;
}

int LibraryPosixFiles::removeFile (const juce::File& file)
{
    // A file already gone counts as removed, so the call can be repeated.
    if (::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT)
        return 0;

    return errno;
}

int LibraryPosixFiles::syncFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return errno;

    const auto error = ::fsync (descriptor) == 0 ? 0 : errno;
    return closeKeepingError (descriptor, error);
}

int LibraryPosixFiles::makeFolders (const juce::File& folder)
{
    if (folder.isDirectory())
        return 0;

    // Parents first, since mkdir makes a single level. The root is its own parent, which ends the
    // recursion.
    if (const auto parent = folder.getParentDirectory(); parent != folder)
        if (const auto error = makeFolders (parent); error != 0)
            return error;

    // Another process may have made the folder since the test above, so EEXIST is no error.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0 || errno == EEXIST)
        return 0;

    return errno;
}

bool LibraryPosixFiles::nameExists (const juce::File& file)
{
    struct stat info
    {
    };
    // lstat looks at the name itself, so a symbolic link whose target is gone still counts as
    // taken.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

int LibraryPosixFiles::listFolder (const juce::File& folder, const juce::String& stampedSuffix,
                                   std::vector<Listed>& files)
{
    auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return errno;

    // The descriptor belongs to the open directory and is closed with it. Looking names up through
    // it avoids building a full path for each file.
    const auto descriptor = ::dirfd (directory);
    const std::string suffix = stampedSuffix.toStdString();

    while (const auto* found = ::readdir (directory))
    {
        // Hidden names are ours (temp files, the index) or the system's; a name that is
        // not UTF-8 could not be named again by the page.
        if (found->d_name[0] == '.' || ! juce::CharPointer_UTF8::isValidString (found->d_name, 1 << 12))
            continue;

        const std::string_view name (found->d_name);
        const auto stamped = name.size() >= suffix.size() && name.substr (name.size() - suffix.size()) == suffix;
        Stamp stamp;

        // A stat per file is costly in a large folder, so a plain file without the suffix is
        // listed on its directory entry alone, with a default stamp. Links and unknown types need
        // the stat to learn what they are.
        if (stamped || found->d_type != DT_REG)
        {
            struct stat info
            {
            };

            // Links are followed, so a link to a regular file is listed. A file deleted since
            // readdir saw it is passed over.
            if (::fstatat (descriptor, found->d_name, &info, 0) != 0 || ! S_ISREG (info.st_mode))
                continue;

            if (stamped)
                stamp = stampOfInfo (info);
        }

        files.push_back ({ juce::String::fromUTF8 (found->d_name, (int) name.size()), stamp });
    }

    ::closedir (directory);
    return 0;
}

void LibraryPosixFiles::removeOldTempFiles (const juce::File& folder, int ageSeconds)
{
    auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return;

    const auto descriptor = ::dirfd (directory);
    const auto oldest = ::time (nullptr) - ageSeconds;

    while (const auto* found = ::readdir (directory))
    {
        const std::string_view name (found->d_name);
        struct stat info
        {
        };

        // The length test comes first, as size() - 4 would wrap on a shorter name. The age spares
        // files still being written: at time 10000 with an age of 3600, a file from 6400 stays and
        // one from 6399 goes.
        if (name.size() < 5 || name.front() != '.' || name.substr (name.size() - 4) != ".tmp" ||
            ::fstatat (descriptor, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode) ||
            info.st_mtime >= oldest)
            continue;

        ::unlinkat (descriptor, found->d_name, 0);
    }

    ::closedir (directory);
}

int LibraryPosixFiles::stampOf (const juce::File& file, Stamp& stamp)
{
    struct stat info
    {
    };

    // Follows links as listFolder does, so an unchanged file gives the same stamp in both. On
    // failure stamp is left as it was.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno;

    stamp = stampOfInfo (info);
    return 0;
}

// Copied into a String at once, because a later strerror call may reuse its buffer.
juce::String LibraryPosixFiles::describe (int error) { return juce::String (std::strerror (error)); }
