/*
 * Checks how MIDI bytes become files: prepareDragFile for a drag, writeChosenMidiFile for a file
 * picked by the user. A drag takes the wanted name, the bytes and the memory of the last drag, and
 * gives back an existing file that already holds those bytes or a newly written one, numbered when
 * the name is taken. The fixture keeps that memory in two members, which a successful drag updates
 * and a failed or empty one leaves alone. Tests clear them to act as a newly opened editor.
 */
#include "editor/MidiFileHandOff.h"

#include <gtest/gtest.h>

namespace
{
// strlen leaves out the terminating null, so the block holds the visible characters only.
juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    return content;
}

class DragFile : public testing::Test
{
protected:
    // Runs after a failed assertion too, so no test leaves its folder behind.
    ~DragFile() override { root.deleteRecursively(); }

    /** prepareDragFile with this test's memory of the last drag, as one editor keeps it. */
    juce::File prepare (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        return prepareDragFile (midiFolder, bytes, name, lastDragFile, lastDragBytes);
    }

    /** Marks a file as old, so that a later write would show in its modification time. */
    static void age (const juce::File& file)
    {
        // Months count from 0 in juce::Time, so this is 1 January 2001. A file written during the
        // test has the current year, which is what isAged() tells apart.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    }

    static bool isAged (const juce::File& file) { return file.getLastModificationTime().getYear() == 2001; }

    // Picks a name not yet in use without creating anything, so tests don't meet each other's
    // files.
    const juce::File root =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumeno-drag", {}, false);
    // Has to be declared after root, because members are initialised in this order and this one is
    // built from it. The folder doesn't exist at first; a test that writes without prepare()
    // creates it.
    const juce::File midiFolder = root.getChildFile ("Music").getChildFile ("Lumeno");
    juce::String lastDragFile;
    juce::MemoryBlock lastDragBytes;
};

TEST_F (DragFile, TheFirstDragWritesTheFileAndCreatesTheFolder)
{
    const auto file = prepare (bytesOf ("MThd one"), "Acid A minor.mid");

    EXPECT_EQ (file, midiFolder.getChildFile ("Acid A minor.mid"));
    EXPECT_EQ (contentOf (file), bytesOf ("MThd one"));
    EXPECT_EQ (lastDragFile, file.getFullPathName());
    EXPECT_EQ (lastDragBytes, bytesOf ("MThd one"));
}

TEST_F (DragFile, TheSamePatternAgainReusesTheFileWithoutWriting)
{
    const auto first = prepare (bytesOf ("MThd one"), "Lead.mid");
    age (first);

    EXPECT_EQ (prepare (bytesOf ("MThd one"), "Lead.mid"), first);
    // Equal bytes decide, not the name: the file of the last drag comes back although another name
    // was asked for. The old modification time and the file count below show that nothing was
    // written.
    EXPECT_EQ (prepare (bytesOf ("MThd one"), "Another name.mid"), first);
    EXPECT_TRUE (isAged (first));
    EXPECT_EQ (midiFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (DragFile, AFileDeletedByTheUserIsWrittenAgainUnderTheSameName)
{
    const auto first = prepare (bytesOf ("MThd one"), "Lead.mid");
    // The memory of the last drag still names this file and holds its bytes, so a match there
    // isn't enough; the file has to exist as well.
    ASSERT_TRUE (first.deleteFile());

    EXPECT_EQ (prepare (bytesOf ("MThd one"), "Lead.mid"), first);
    EXPECT_EQ (contentOf (first), bytesOf ("MThd one"));
}

TEST_F (DragFile, OtherBytesUnderTheSameNameGetNumberedNames)
{
    const auto first = prepare (bytesOf ("one"), "Lead.mid");
    const auto second = prepare (bytesOf ("two"), "Lead.mid");
    const auto third = prepare (bytesOf ("three"), "Lead.mid");

    // Numbers start at 2, directly behind the name: with "Lead.mid" taken comes "Lead2.mid", and
    // with both taken "Lead3.mid".
    EXPECT_EQ (second, midiFolder.getChildFile ("Lead2.mid"));
    EXPECT_EQ (third, midiFolder.getChildFile ("Lead3.mid"));
    EXPECT_EQ (contentOf (first), bytesOf ("one"));
    EXPECT_EQ (contentOf (second), bytesOf ("two"));
    EXPECT_EQ (contentOf (third), bytesOf ("three"));
    EXPECT_EQ (lastDragFile, third.getFullPathName());
}

TEST_F (DragFile, AFileReplacedSinceTheLastDragIsNotHandedOutForTheOldBytes)
{
    // The save dialog, or any other program, may replace the file of the last drag.
    const auto first = prepare (bytesOf ("one"), "Lead.mid");
    // Changes the file without touching the memory of the last drag, which still pairs this path
    // with "one". The next drag therefore has to look at what the file holds now.
    writeChosenMidiFile (first, bytesOf ("two"));

    const auto again = prepare (bytesOf ("one"), "Lead.mid");
    EXPECT_EQ (contentOf (again), bytesOf ("one"));
    EXPECT_EQ (contentOf (first), bytesOf ("two"));
}

TEST_F (DragFile, ANameOfManyBytesIsWrittenAndNumbered)
{
    // 200 characters of two bytes each make 400 bytes, above the 255 that common file systems
    // allow for a name. Counting characters wouldn't be enough, and the second file needs room for
    // its number too.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200);
    const auto first = prepare (bytesOf ("one"), name);
    const auto second = prepare (bytesOf ("two"), name);

    EXPECT_EQ (contentOf (first), bytesOf ("one"));
    EXPECT_EQ (contentOf (second), bytesOf ("two"));
    EXPECT_NE (first, second);
}

TEST_F (DragFile, ANameEndingInADigitGetsAnUnderscoreBeforeItsNumber)
{
    prepare (bytesOf ("one"), "Lead 142.mid");
    // Without the underscore the name would be "Lead 1422.mid", where the added 2 can't be told
    // from the name's own number.
    EXPECT_EQ (prepare (bytesOf ("two"), "Lead 142.mid"), midiFolder.getChildFile ("Lead 142_2.mid"));
}

TEST_F (DragFile, ANewEditorFindsTheFileThatHoldsTheSameBytes)
{
    const auto first = prepare (bytesOf ("MThd one"), "Lead.mid");
    age (first);

    // A reopened editor starts without a last drag.
    lastDragFile = {};
    lastDragBytes = {};

    // With no memory to go by, the file is recognised by its content under the wanted name. It
    // must not be written again, and the memory is filled as if this editor had written it.
    EXPECT_EQ (prepare (bytesOf ("MThd one"), "Lead.mid"), first);
    EXPECT_TRUE (isAged (first));
    EXPECT_EQ (lastDragFile, first.getFullPathName());
    EXPECT_EQ (lastDragBytes, bytesOf ("MThd one"));
}

TEST_F (DragFile, ANewEditorWritesOtherBytesUnderANumberedName)
{
    const auto first = prepare (bytesOf ("one"), "Lead.mid");
    lastDragFile = {};
    lastDragBytes = {};

    EXPECT_EQ (prepare (bytesOf ("two"), "Lead.mid"), midiFolder.getChildFile ("Lead2.mid"));
    EXPECT_EQ (contentOf (first), bytesOf ("one"));
}

TEST_F (DragFile, NamesThatPointElsewhereStayInsideTheMidiFolder)
{
    for (const auto* name : { "../../x", "/etc/passwd", "..", "../Lead.mid", "C:\\Windows\\x.mid" })
    {
        // The name serves as the content as well, so no two calls have equal bytes and none can be
        // answered with the file of an earlier one.
        const auto file = prepare (bytesOf (name), name);
        EXPECT_EQ (file.getParentDirectory(), midiFolder) << name;
        EXPECT_TRUE (file.existsAsFile()) << name;
    }

    // The framework reads a leading "~" as a path from the home folder; such a name
    // is kept inside the MIDI folder.
    const auto home = prepare (bytesOf ("~"), "~/Lead");
    // The expected name has "_" for the "~", no slash, and the extension added.
    EXPECT_EQ (home, midiFolder.getChildFile ("_Lead.mid"));

    // Searches from root, two levels above the MIDI folder, because "../../x" taken literally
    // would land right there.
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true))
        EXPECT_EQ (file.getParentDirectory(), midiFolder) << file.getFullPathName();
}

TEST_F (DragFile, NoBytesMeanNothingToDragAndNothingWritten)
{
    const auto first = prepare (bytesOf ("one"), "Lead.mid");

    // An empty juce::File tells the caller that there is nothing to drag. The memory keeps the
    // earlier drag.
    EXPECT_EQ (prepare ({}, "Lead.mid"), juce::File());
    EXPECT_EQ (contentOf (first), bytesOf ("one"));
    EXPECT_EQ (lastDragFile, first.getFullPathName());
    EXPECT_EQ (lastDragBytes, bytesOf ("one"));
}

TEST_F (DragFile, AFailedWriteLeavesTheLastDragAlone)
{
    const auto first = prepare (bytesOf ("one"), "Lead.mid");

    // A plain file where the folder should be: the folder cannot be made, nor the file written.
    const auto blocked = root.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    EXPECT_EQ (prepareDragFile (blocked, bytesOf ("two"), "Lead.mid", lastDragFile, lastDragBytes), juce::File());

    // If the memory had been updated before the write, it would now pair "two" with a file that
    // was never made.
    EXPECT_EQ (lastDragFile, first.getFullPathName());
    EXPECT_EQ (lastDragBytes, bytesOf ("one"));
}

TEST_F (DragFile, TheChosenFileGetsTheMidiExtension)
{
    midiFolder.createDirectory();

    writeChosenMidiFile (midiFolder.getChildFile ("Song"), bytesOf ("a"));
    writeChosenMidiFile (midiFolder.getChildFile ("Song.txt"), bytesOf ("b"));
    writeChosenMidiFile (midiFolder.getChildFile ("Tune.mid"), bytesOf ("c"));
    writeChosenMidiFile (midiFolder.getChildFile ("Tune.midi"), bytesOf ("d"));

    // "Song" and "Song.txt" both end up as "Song.mid", the second replacing the first; "Tune.midi"
    // replaces "Tune.mid" in the same way. Four writes thus leave two files, holding "b" and "d".
    EXPECT_FALSE (midiFolder.getChildFile ("Song.txt").exists());
    EXPECT_EQ (contentOf (midiFolder.getChildFile ("Song.mid")), bytesOf ("b"));
    EXPECT_EQ (contentOf (midiFolder.getChildFile ("Tune.mid")), bytesOf ("d"));
    EXPECT_EQ (midiFolder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (DragFile, SavingNoBytesKeepsTheChosenFile)
{
    midiFolder.createDirectory();
    const auto chosen = midiFolder.getChildFile ("Keep.mid");
    ASSERT_TRUE (chosen.replaceWithData ("x", 1));

    writeChosenMidiFile (chosen, {});

    EXPECT_EQ (contentOf (chosen), bytesOf ("x"));
}
} // namespace
