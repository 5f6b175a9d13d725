/*
 * Pins down how fromBase64 turns a value into bytes, and above all where it stops. Characters
 * count in groups of four; the first one outside the standard alphabet ends the reading, and only
 * groups completed before it give bytes. Most tests compare through decoded(), which makes the
 * bytes comparable with plain text.
 */
#include "editor/MidiFileHandOff.h"

#include <gtest/gtest.h>

namespace
{
// Built from pointer and length, so a zero byte wouldn't cut the text short.
std::string decoded (const juce::var& value)
{
    const auto bytes = fromBase64 (value);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

TEST (FromBase64, DecodesTheStandardAlphabetWithAndWithoutPadding)
{
    EXPECT_EQ (decoded ("TWFu"), "Man");
    EXPECT_EQ (decoded ("TWE="), "Ma");
    EXPECT_EQ (decoded ("TQ=="), "M");
    EXPECT_EQ (decoded ("TWFuTWE="), "ManMa");
    // The values 62, 63, 62, 63 give the bits 11111011 11111111 10111111, which are these three
    // bytes.
    EXPECT_EQ (decoded ("+/+/"), "\xfb\xff\xbf");
}

TEST (FromBase64, DecodesEveryByteValue)
{
    juce::MemoryBlock all;
    // append copies one byte from the address of the int, its low byte on a little-endian machine.
    for (int value = 0; value < 256; ++value)
        all.append (&value, 1);

    EXPECT_EQ (fromBase64 (juce::Base64::toBase64 (all.getData(), all.getSize())), all);
}

TEST (FromBase64, EmptyOrForeignStartGivesNoBytes)
{
    EXPECT_EQ (fromBase64 ("").getSize(), 0u);
    EXPECT_EQ (fromBase64 (juce::var()).getSize(), 0u);
    EXPECT_EQ (fromBase64 (" TWFu").getSize(), 0u);
    EXPECT_EQ (fromBase64 ("=TWF").getSize(), 0u);
    EXPECT_EQ (fromBase64 ("T=Fu").getSize(), 0u);
}

TEST (FromBase64, StopsAtALineBreakKeepingTheGroupsBeforeIt)
{
    EXPECT_EQ (decoded ("TWFu\nTWFu"), "Man");
    // The break falls inside the second group, so its "TW" is lost although it already holds one
    // full byte.
    EXPECT_EQ (decoded ("TWFuTW\nFu"), "Man");
    EXPECT_EQ (decoded ("TWFu\r\n"), "Man");
}

TEST (FromBase64, StopsAtWhiteSpaceAndUrlSafeCharacters)
{
    EXPECT_EQ (decoded ("TWFu TWFu"), "Man");
    EXPECT_EQ (decoded ("TWFu\tTWFu"), "Man");
    EXPECT_EQ (decoded ("TWFu_w=="), "Man");
    EXPECT_EQ (decoded ("TW-u"), "");
}

TEST (FromBase64, AGroupCutShortByTheEndAddsNothing)
{
    EXPECT_EQ (decoded ("TWFuTW"), "Man");
    EXPECT_EQ (decoded ("TWFuTWF"), "Man");
    EXPECT_EQ (decoded ("TQ="), "");
    EXPECT_EQ (decoded ("T"), "");
}

TEST (FromBase64, PaddingInTheMiddleClosesItsGroupOnly)
{
    EXPECT_EQ (decoded ("TQ==TWFu"), "MMan");
    EXPECT_EQ (decoded ("TWE=TQ=="), "MaM");
    // A padded third character ends the group's bytes whatever the fourth holds.
    EXPECT_EQ (decoded ("TQ=uTWFu"), "MMan");
}

TEST (FromBase64, StopsAtTheFirstCharacterBeyondAscii)
{
    EXPECT_EQ (decoded (juce::String::fromUTF8 ("TWFu\xc3\xa9TWFu")), "Man");
    EXPECT_EQ (decoded (juce::String::fromUTF8 ("TW\xc3\xa9u")), "");
    EXPECT_EQ (decoded (juce::String::fromUTF8 ("TWFu\xf0\x9f\x8e\xb9")), "Man");
}

TEST (FromBase64, ReadsOtherValuesThroughTheirText)
{
    // The number 1234 reads as the text "1234", which is valid base64.
    EXPECT_EQ (fromBase64 (1234), fromBase64 ("1234"));
    // Rules out that the two sides above are equal only because both are empty.
    EXPECT_EQ (fromBase64 (1234).getSize(), 3u);
}
} // namespace
