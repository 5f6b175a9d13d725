// The desktop's openers get the folder or address as one argument that no shell reads.
// The library folder comes from the user's folder settings and an address from the
// page, so either may hold quotes, "$(...)", backquotes, ";", "&" and blanks at its
// end; a stand-in xdg-open first on PATH records what it was given.
#include "editor/DesktopOpener.h"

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

/** A scratch folder with a stand-in xdg-open that writes its argument count and first
    argument into `record`, and a `witness` file that a shell running part of a text
    would make. */
class DesktopOpener : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (scratch.createDirectory());
        ASSERT_TRUE (bin.createDirectory());
        const auto opener = bin.getChildFile ("xdg-open");
        const auto recordPath = record.getFullPathName();
        // Written whole under another name first, so the test never reads it half made.
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + recordPath +
                                                 ".part' && mv '" + recordPath + ".part' '" + recordPath + "'\n",
                                             false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    void TearDown() override { scratch.deleteRecursively(); }

    /** A text that runs `touch witness` in four ways should a shell read it. */
    juce::String hostile() const
    {
        const auto touch = "touch " + witness.getFullPathName();
        return "Beats \"$(" + touch + ")\" `" + touch + "`; " + touch + " & dub ";
    }

    /** What the stand-in opener was given, once it has run (at most 10 s later). */
    juce::String opened() const
    {
        for (auto waited = 0; ! record.existsAsFile() && waited < 10000; waited += 10)
            juce::Thread::sleep (10);
        return record.loadFileAsString();
    }

    const juce::File scratch = juce::File::createTempFile ("lumeno-desktop-opener");
    const juce::File bin = scratch.getChildFile ("bin");
    const juce::File record = scratch.getChildFile ("opened.txt");
    const juce::File witness = scratch.getChildFile ("ran");
};

TEST_F (DesktopOpener, TheFileManagerGetsTheFolderAsOneArgument)
{
    const auto folder = scratch.getChildFile (hostile());
    ASSERT_TRUE (folder.createDirectory());
    {
        const PathWithFolderFirst path (bin);
        EXPECT_TRUE (showInFileManager (folder));
    }

    EXPECT_EQ (opened(), "1\n" + folder.getFullPathName());
    EXPECT_FALSE (witness.exists()) << "a shell ran part of the folder's name";
}

TEST_F (DesktopOpener, TheBrowserGetsTheAddressAsOneArgument)
{
    const auto address = "https://example.com/" + hostile();
    {
        const PathWithFolderFirst path (bin);
        EXPECT_TRUE (openInDefaultBrowser (address));
    }

    EXPECT_EQ (opened(), "1\n" + address);
    EXPECT_FALSE (witness.exists()) << "a shell ran part of the address";
}
} // namespace
