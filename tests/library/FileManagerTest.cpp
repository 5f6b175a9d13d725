// "Open folder" hands the library folder to the desktop's opener. The folder's path comes
// from the user's folder settings, so it may hold quotes, "$(...)", backquotes and
// blanks at its end; a stand-in xdg-open first on PATH records what it was given.
#include "editor/FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
/** Puts a folder first on PATH while it lives. */
class PathWithFolderFirst
{
public:
    explicit PathWithFolderFirst (const juce::File& folder)
    {
        if (const auto* path = std::getenv ("PATH"))
            previous = path;
        setenv ("PATH", (folder.getFullPathName() + ":" + previous.value_or ("/usr/bin:/bin")).toRawUTF8(), 1);
    }

    ~PathWithFolderFirst()
    {
        if (previous.has_value())
            setenv ("PATH", previous->c_str(), 1);
        else
            unsetenv ("PATH");
    }

private:
    std::optional<std::string> previous;
};

TEST (FileManager, HandsTheFolderToTheOpenerAsOneArgumentThatNoShellReads)
{
    const juce::TemporaryFile scratchName;
    const auto scratch = scratchName.getFile();
    ASSERT_TRUE (scratch.createDirectory());
    const auto bin = scratch.getChildFile ("bin");
    const auto record = scratch.getChildFile ("opened.txt");
    ASSERT_TRUE (bin.createDirectory());

    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + record.getFullPathName() +
                                             ".part' && mv '" + record.getFullPathName() + ".part' '" +
                                             record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto witness = scratch.getChildFile ("ran");
    const auto witnessPath = witness.getFullPathName();
    const auto folder = scratch.getChildFile ("Beats \"$(touch " + witnessPath + ")\" `touch " + witnessPath +
                                              "`; touch " + witnessPath + " & dub ");
    ASSERT_TRUE (folder.createDirectory());

    {
        const PathWithFolderFirst path (bin);
        EXPECT_TRUE (showInFileManager (folder));
    }

    for (auto waited = 0; ! record.existsAsFile() && waited < 10000; waited += 10)
        juce::Thread::sleep (10);

    EXPECT_EQ (record.loadFileAsString(), "1\n" + folder.getFullPathName());
    EXPECT_FALSE (witness.exists()) << "a shell ran part of the folder's name";
    scratch.deleteRecursively();
}
} // namespace
