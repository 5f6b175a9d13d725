#pragma once

#include "library/LibraryFolder.h"
#include "library/LibraryIndex.h"
#include "library/LibraryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

/**
    A fresh temporary HOME while it lives, whose ~/.config/user-dirs.dirs points the
    Music folder at "$HOME/Songs", as a desktop with its own folder names does. The
    library folder is then HOME/Songs/Lumeno/Library. The process's read entries are
    forgotten at both ends, so no test sees another's.
*/
class TemporaryLibraryHome
{
public:
    TemporaryLibraryHome()
    {
        folder.createDirectory();
        music.createDirectory();
        folder.getChildFile (".config").createDirectory();
        folder.getChildFile (".config/user-dirs.dirs")
            .replaceWithText ("# written by the library tests\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Songs\"\n");

        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        LibraryIndex::shared().forgetReadEntries();
    }

    ~TemporaryLibraryHome()
    {
        if (previousHome.has_value())
            setenv ("HOME", previousHome->c_str(), 1);
        else
            unsetenv ("HOME");

        LibraryIndex::shared().forgetReadEntries();
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("lumeno-library-home-" + juce::String (::getpid()), {}, false);
    const juce::File music = folder.getChildFile ("Songs");
    const juce::File library = music.getChildFile ("Lumeno").getChildFile ("Library");

private:
    std::optional<std::string> previousHome;
};

/** The text of a good pattern item, as the page's libraryItemText lays it out. */
inline juce::String patternItemText (const juce::String& name, const juce::String& notes = "[]")
{
    return "{\n  \"format\": 1,\n  \"kind\": \"pattern\",\n  \"name\": " + juce::JSON::toString (name) +
           ",\n  \"savedAt\": \"2026-12-18T10:00:00.000Z\",\n  \"tags\": [],\n  \"rating\": 0,\n  \"bpm\": 142,\n"
           "  \"swing\": 0,\n  \"shape\": {},\n  \"pattern\": {\n    \"name\": \"A lead\",\n    \"bars\": 4,\n"
           "    \"root\": 9,\n    \"scale\": \"minor\",\n    \"part\": \"lead\",\n    \"notes\": " +
           notes + "\n  }\n}\n";
}

/** Bytes standing for a MIDI file that name their item, so a test can tell which item's they are. */
inline juce::MemoryBlock midiBytesFor (const juce::String& name)
{
    const auto text = "MThd" + name;
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** Every file and folder below `root` (hidden ones included) with its bytes: a picture
    of the tree to compare before and after. The bytes are held as std::string, since
    comparing two empty juce::MemoryBlocks calls memcmp with null pointers (a fault in
    JUCE, see tests/fuzz/KnownJuceFaults.h). */
inline std::map<juce::String, std::string> treeOf (const juce::File& root)
{
    std::map<juce::String, std::string> tree;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        auto& bytes = tree[file.getRelativePathFrom (root) + (file.isDirectory() ? "/" : "")];
        juce::MemoryBlock data;

        if (! file.isDirectory() && file.loadFileAsData (data))
            bytes.assign (static_cast<const char*> (data.getData()), data.getSize());
    }

    return tree;
}

/** Names in a folder, hidden ones included, sorted. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

/**
    Runs `child` in a forked process and returns what it wrote to its pipe, with its wait
    status. The child ends with _exit, never returning into the test program.
*/
struct ChildOutcome
{
    juce::String output;
    int status = 0;
};

template <typename Child>
ChildOutcome runInChild (Child child)
{
    int pipeEnds[2] = {};
    EXPECT_EQ (::pipe (pipeEnds), 0);
    const auto pid = ::fork();

    if (pid == 0)
    {
        ::close (pipeEnds[0]);
        const juce::String said = child();
        const auto* bytes = said.toRawUTF8();
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], bytes, said.getNumBytesAsUTF8());
        ::_exit (0);
    }

    ::close (pipeEnds[1]);
    juce::MemoryOutputStream output;
    char buffer[4096];

    for (auto got = ::read (pipeEnds[0], buffer, sizeof (buffer)); got > 0;
         got = ::read (pipeEnds[0], buffer, sizeof (buffer)))
        output.write (buffer, (size_t) got);

    ::close (pipeEnds[0]);
    ChildOutcome outcome;
    ::waitpid (pid, &outcome.status, 0);
    outcome.output = output.toUTF8();
    return outcome;
}
