#include "editor/MidiFileHandOff.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
    const char* proposed;
    const char* written;
};

// Names the case in CTest's list by the proposed name.
void PrintTo (const NameCase& nameCase, std::ostream* stream) { *stream << "'" << nameCase.proposed << "'"; }

class SafeFileName : public testing::TestWithParam<NameCase>
{
};

TEST_P (SafeFileName, GivesALegalMidiFileName)
{
    EXPECT_EQ (safeFileName (juce::String::fromUTF8 (GetParam().proposed)),
               juce::String::fromUTF8 (GetParam().written));
}

INSTANTIATE_TEST_SUITE_P (
    Names, SafeFileName,
    testing::Values (
        NameCase { "", "Lumeno.mid" }, NameCase { "   ", "Lumeno.mid" }, NameCase { ".mid", "Lumeno.mid" },
        NameCase { " .mid ", "Lumeno.mid" }, NameCase { "?.mid", "Lumeno.mid" }, NameCase { "x.mid", "x.mid" },
        NameCase { "Lead", "Lead.mid" }, NameCase { "  Acid A minor 142.mid \n", "Acid A minor 142.mid" },
        NameCase { "Lead.MID", "Lead.MID" }, NameCase { "Lead.Mid", "Lead.Mid" },
        NameCase { "Lead.midi", "Lead.midi.mid" }, NameCase { "F# minor lead.mid", "F minor lead.mid" },
        NameCase { "a/b:c?d#e.mid", "abcde.mid" }, NameCase { "a\\b\"c<d>e*f|g^h@i,j;k", "abcdefghijk.mid" },
        NameCase { "../../x", "_...x.mid" }, NameCase { "/etc/passwd", "etcpasswd.mid" },
        NameCase { "~x.mid", "_x.mid" }, NameCase { "~~/x", "_~x.mid" }, NameCase { "a~b", "a~b.mid" },
        NameCase { "\xc3\xbc.mid", "\xc3\xbc.mid" }, NameCase { "Bass \xe2\x99\xad", "Bass \xe2\x99\xad.mid" },
        // A leading "." hides the file, and "." or ".." alone would be steps of a path.
        NameCase { ".hidden", "_hidden.mid" }, NameCase { ".", "_.mid" }, NameCase { "..", "_..mid" },
        NameCase { ".x.mid", "_x.mid" },
        // Control characters have no place in a name; blanks that removed characters
        // leave at either end of the name, or before its extension, go too.
        NameCase { "a\nb\tc\x7f"
                   "d\x1b.mid",
                   "abcd.mid" },
        NameCase { "# Lead", "Lead.mid" }, NameCase { "Lead #.mid", "Lead.mid" }, NameCase { "@ .mid", "Lumeno.mid" }));

TEST (SafeFileNameLength, ALongNameIsCutKeepingItsExtension)
{
    const auto name = safeFileName (juce::String::repeatedString ("a", 200) + ".mid");
    EXPECT_EQ (name.length(), 128);
    EXPECT_TRUE (name.endsWith (".mid"));

    const auto withoutExtension = safeFileName (juce::String::repeatedString ("b", 200));
    EXPECT_EQ (withoutExtension, juce::String::repeatedString ("b", 124) + ".mid");
}

TEST (SafeFileNameLength, ANameOfManyBytesFitsTheFileSystemWithRoomForANumber)
{
    // 128 characters of two or four bytes each are more than the 255 bytes Linux and
    // macOS take for a name.
    for (const auto* character : { "\xc3\xa9", "\xf0\x9d\x84\x9e" })
    {
        const auto name = safeFileName (juce::String::repeatedString (juce::String::fromUTF8 (character), 200));
        EXPECT_LE (name.getNumBytesAsUTF8(), 240u) << character;
        EXPECT_GE (name.getNumBytesAsUTF8(), 236u) << character;
        EXPECT_TRUE (name.endsWith (".mid")) << character;
    }
}

TEST (SafeFileNameLength, ASafeNameStaysAsItIs)
{
    for (const auto& proposed :
         { juce::String::repeatedString ("b", 200), juce::String::repeatedString ("a", 300) + ".mid",
           juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200), juce::String ("../../x") })
    {
        const auto name = safeFileName (proposed);
        EXPECT_EQ (safeFileName (name), name);
    }
}
} // namespace
