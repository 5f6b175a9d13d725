/*
 * Checks how LibraryJson turns text into juce::var and back: numbers spelled as JavaScript spells
 * them, a two-space layout, and refusal of malformed text. Valid texts mostly go through parsed(),
 * which fails the test if parsing fails and hands on the value; write() then closes the round
 * trip. Tables of numbers and of broken texts feed parameterised suites. The skimming parser,
 * which leaves "notes" lists empty, is held to the full parser's strictness by giving both the
 * same broken text.
 */
#include "library/LibraryJson.h"

#include <gtest/gtest.h>

namespace
{
// EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed parse the caller carries on with whatever the result
// holds.
juce::var parsed (const juce::String& text)
{
    juce::var result;
    EXPECT_TRUE (LibraryJson::parse (text, result)) << text;
    return result;
}

// A number and the text JavaScript's String (number) gives for it (as JSON.stringify writes it).
struct NumberCase
{
    double number;
    const char* javaScriptText;
};

class LibraryJsonNumbers : public testing::TestWithParam<NumberCase>
{
};

TEST_P (LibraryJsonNumbers, AreWrittenAsJavaScriptWritesThemAndReadBackToTheLastBit)
{
    const auto& [number, javaScriptText] = GetParam();
    EXPECT_EQ (LibraryJson::numberText (number), javaScriptText);

    // The number is read as the one element of a list, so 1e-7 is parsed from "[1e-7]". The cast
    // matters for whole numbers such as 4294967295, which the reader holds as integers.
    const auto readBack = static_cast<double> (parsed (juce::String ("[") + javaScriptText + "]")[0]);
    // Comparing bytes is stricter than == , which takes 0.0 and -0.0 as equal, and than
    // EXPECT_DOUBLE_EQ, which lets a few units in the last place pass.
    EXPECT_EQ (std::memcmp (&readBack, &number, sizeof (double)), 0) << javaScriptText;
}

// The rows sit on the edges of JavaScript's notation: 0.000001 is still written plainly but 1e-7
// is not, and exponents begin again at 1e21. 123e-20 must come out with one digit before the
// point, as 1.23e-18. 5e-324 and 1.7976931348623157e308 are the smallest and largest positive
// doubles.
INSTANTIATE_TEST_SUITE_P (Values, LibraryJsonNumbers,
                          testing::Values (NumberCase { 1.0 / 3.0, "0.3333333333333333" },
                                           NumberCase { 0.1 + 0.2, "0.30000000000000004" }, NumberCase { 1e-7, "1e-7" },
                                           NumberCase { -1e-7, "-1e-7" }, NumberCase { 4294967295.0, "4294967295" },
                                           NumberCase { 1e21, "1e+21" }, NumberCase { 123e-20, "1.23e-18" },
                                           NumberCase { 5e-324, "5e-324" },
                                           NumberCase { 1.7976931348623157e308, "1.7976931348623157e+308" },
                                           NumberCase { 0.000001, "0.000001" }, NumberCase { 100.0, "100" },
                                           NumberCase { -0.5, "-0.5" },
                                           NumberCase { 2.0 / 3.0 * 16.0, "10.666666666666666" },
                                           NumberCase { 9007199254740994.0, "9007199254740994" }));

// Why the library does not write its files with juce::JSON: its writer keeps at most
// 15 to 20 decimal places, so a note at beat 0.1 + 0.2 came back as 0.3.
TEST (LibraryJson, KeepsTheNumbersJuceJsonRounds)
{
    const juce::var beats (juce::Array<juce::var> { 0.1 + 0.2, 1e-7 * 1.2345678901234567 });
    const auto throughJuce = juce::JSON::parse (juce::JSON::toString (beats));
    // This line guards the reason for having a separate writer: it fails if juce::JSON ever keeps
    // 0.1 + 0.2 exactly.
    EXPECT_NE (static_cast<double> (throughJuce[0]), 0.1 + 0.2);

    const auto throughLibrary = parsed (LibraryJson::write (beats));
    // Exact equality is intended here, since a note's beat must survive saving without any drift.
    EXPECT_EQ (static_cast<double> (throughLibrary[0]), 0.1 + 0.2);
    EXPECT_EQ (static_cast<double> (throughLibrary[1]), 1e-7 * 1.2345678901234567);
}

TEST (LibraryJson, WritesThePagesLayoutAgain)
{
    // JSON.stringify (value, null, 2) of the same members, as node printed it.
    const juce::String pageText = "{\n"
                                  "  \"s\": \"\\u0001\\u001f\x7f\xc3\xa9\xf0\x9f\x8e\xb9\\\"\\\\\\b\\f\\n\\r\\t/\",\n"
                                  "  \"e\": [],\n"
                                  "  \"o\": {},\n"
                                  "  \"n\": [\n"
                                  "    -0.5,\n"
                                  "    0.3333333333333333,\n"
                                  "    0.30000000000000004,\n"
                                  "    1e-7,\n"
                                  "    4294967295,\n"
                                  "    1e+21,\n"
                                  "    true,\n"
                                  "    null,\n"
                                  "    {\n"
                                  "      \"p\": 60,\n"
                                  "      \"s\": 0.125\n"
                                  "    }\n"
                                  "  ]\n"
                                  "}";
    EXPECT_EQ (LibraryJson::write (parsed (juce::String::fromUTF8 (pageText.toRawUTF8()))),
               juce::String::fromUTF8 (pageText.toRawUTF8()));
}

TEST (LibraryJson, ReadsEscapesAndKeepsMembersInOrder)
{
    const auto value = parsed (" {\"b\" : [1, -2.5e3, true, false, null, \"\\u00e9\\ud83c\\udfb9\\/\"], \"a\": {}, "
                               "\"b\": 2}\n");
    auto* object = value.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // The text has three members but "b" occurs twice, so two remain. This is an ASSERT because
    // the lines below index into the properties.
    ASSERT_EQ (object->getProperties().size(), 2);
    // A repeated member keeps its first place and takes its last value, as in JavaScript.
    EXPECT_EQ (object->getProperties().getName (0).toString(), "b");
    EXPECT_EQ (value["b"], juce::var (2));

    const auto list = parsed ("[1, -2.5e3, \"\\u00e9\\ud83c\\udfb9\\/\", \"\\udfb9\"]");
    EXPECT_EQ (static_cast<double> (list[1]), -2500.0);
    EXPECT_EQ (list[2].toString(), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb9/"));
    // A lone half of a surrogate pair cannot be UTF-8: it reads as the replacement character.
    EXPECT_EQ (list[3].toString(), juce::String::fromUTF8 ("\xef\xbf\xbd"));
}

TEST (LibraryJson, ReadsWholeNumbersAsIntegersAndOthersAsDoubles)
{
    // The spelling decides the type as well as the value: 7 is an int, while 7.0 and 1e2 are whole
    // but become doubles because of their point or exponent. 4294967295 is above the largest int,
    // 2147483647, so it needs an int64.
    const auto list = parsed ("[4294967295, 7, 7.0, 1e2, 9007199254740993, -0]");
    EXPECT_TRUE (list[0].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (list[0]), 4294967295);
    EXPECT_TRUE (list[1].isInt());
    EXPECT_TRUE (list[2].isDouble());
    EXPECT_TRUE (list[3].isDouble());
    // Past 2^53 JavaScript holds a number only roughly; so does this reader.
    EXPECT_EQ (LibraryJson::numberText (static_cast<double> (list[4])), "9007199254740992");
    // JSON.stringify drops the sign of negative zero, so "-0" must be written back as "0".
    EXPECT_EQ (LibraryJson::write (list[5]), "0");
}

class LibraryJsonRefuses : public testing::TestWithParam<const char*>
{
};

TEST_P (LibraryJsonRefuses, WhatJsonParseRefuses)
{
    // The result starts as 1 so that a parser leaving it untouched on failure is caught: a refused
    // text must leave it void.
    juce::var result (1);
    EXPECT_FALSE (LibraryJson::parse (juce::String::fromUTF8 (GetParam()), result)) << GetParam();
    EXPECT_TRUE (result.isVoid());
}

INSTANTIATE_TEST_SUITE_P (Texts, LibraryJsonRefuses,
                          testing::Values ("", " ", "{'a': 1}", "[1,]", "{\"a\": 1,}", "- 1", "01", "1.", ".5", "+1",
                                           "1e", "[1] x", "{} {}", "\"\t\"", "NaN", "Infinity", "\"\\x\"", "\"\\u12\"",
                                           "[", "{\"a\"}", "{a: 1}", "tru", "nul", "\"open", "// comment\n{}",
                                           "\xef\xbb\xbf{}", "[\"a\"\"b\"]"));

TEST (LibraryJson, RefusesNestingDeeperThanItsLimitInsteadOfEndingItsStack)
{
    // The brackets balance, so depth is the only ground for refusing this text. With the 100
    // levels below that must pass, the limit is pinned to somewhere between the two.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    juce::var result;
    EXPECT_FALSE (LibraryJson::parse (deep, result));

    const auto shallow = juce::String::repeatedString ("[", 100) + juce::String::repeatedString ("]", 100);
    EXPECT_TRUE (LibraryJson::parse (shallow, result));
}
} // namespace

namespace
{
class LibraryJsonSkimmingRefuses : public testing::TestWithParam<const char*>
{
};

// Skimmed note lists are still checked as strictly: a file the page calls "not JSON"
// must not become an item because its fault lies among its notes.
TEST_P (LibraryJsonSkimmingRefuses, WhatJsonParseRefusesAmongTheNotes)
{
    juce::var result;
    // The wrapper is valid by itself, so the fault lies in the list alone: "[1,]" becomes
    // {"notes": [1,]}.
    const auto text = juce::String ("{\"notes\": ") + GetParam() + "}";
    EXPECT_FALSE (LibraryJson::parseSkimmingNoteLists (text, result)) << text;
    // The full parser gets the same text to show that the row really is invalid and that skimming
    // is no more lenient.
    EXPECT_FALSE (LibraryJson::parse (text, result)) << text;
}

// Several rows would get past a skimmer that merely counted brackets: in "[\"open]" the closing
// bracket belongs to an unfinished string, and "[{]" closes the wrong kind.
INSTANTIATE_TEST_SUITE_P (Texts, LibraryJsonSkimmingRefuses,
                          testing::Values ("[1,]", "[\"\\x\"]", "[01]", "[{'a': 1}]", "[{\"a\" 1}]", "[\"\t\"]",
                                           "[tru]", "[{\"a\": 1,}]", "[\"\\u12g4\"]", "[1 2]", "[", "[{]", "[-]",
                                           "[\"open]"));

TEST (LibraryJson, SkimsNoteListsAsEmptyListsAndKeepsTheRest)
{
    juce::var result;
    // The first string ends in an escaped backslash, so the quote after it does close the string;
    // a skimmer that took that quote as escaped would run on into the following elements. The
    // "notes" inside "pattern" is skimmed too, while "other" keeps its 1.
    ASSERT_TRUE (LibraryJson::parseSkimmingNoteLists (
        "{\"notes\": [{\"p\": 1, \"s\": \"\\u00e9\\\\\"}, [], {}, null, true, -1.5e3], \"name\": \"x\", "
        "\"pattern\": {\"notes\": [1], \"bars\": 4}, \"other\": [1]}",
        result));
    EXPECT_EQ (LibraryJson::write (result), "{\n  \"notes\": [],\n  \"name\": \"x\",\n  \"pattern\": {\n    \"notes\": "
                                            "[],\n    \"bars\": 4\n  },\n  \"other\": [\n    1\n  ]\n}");

    // Skimming needs a depth limit of its own kind as well: this call has to return false, not use
    // up the stack.
    const auto deep = "{\"notes\": " + juce::String::repeatedString ("[", 100000) + "}";
    EXPECT_FALSE (LibraryJson::parseSkimmingNoteLists (deep, result));
}
} // namespace
