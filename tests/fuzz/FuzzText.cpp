/*
 * Decodes bytes one character at a time into a UTF-32 buffer, from which the string is made. A
 * sequence that fails any test gives up only its lead byte, so decoding resumes at the very next
 * byte.
 */
#include "FuzzText.h"

#include <utility>
#include <vector>

namespace
{
bool isContinuation (unsigned char byte) { return (byte & 0xc0) == 0x80; }

/** The character that starts at `bytes[at]` and the number of bytes it takes: a
    well-formed UTF-8 sequence (no overlong form, no surrogate, at most U+10FFFF),
    or else the byte alone. */
std::pair<juce::juce_wchar, size_t> characterAt (const std::string& bytes, size_t at)
{
    const auto lead = (unsigned char) bytes[at];
    const auto length = lead > 0xf4 ? 1u : lead >= 0xf0 ? 4u : lead >= 0xe0 ? 3u : lead >= 0xc0 ? 2u : 1u;
    const auto minimum = length == 4 ? 0x10000u : length == 3 ? 0x800u : length == 2 ? 0x80u : 0u;

    if (length == 1 || at + length > bytes.size())
        return { (juce::juce_wchar) lead, 1 };

    // The mask keeps the lead's payload bits: for e2 82 ac, length 3 leaves 2, and the two
    // continuations make it 0x82, then 0x20ac.
    auto character = (juce::uint32) (lead & (0x7f >> length));

    for (size_t i = 1; i < length; ++i)
    {
        const auto next = (unsigned char) bytes[at + i];

        if (! isContinuation (next))
            return { (juce::juce_wchar) lead, 1 };

        character = (character << 6) | (next & 0x3fu);
    }

    // Without the minimum, c0 80 would decode to 0 and end the text early.
    if (character < minimum || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff))
        return { (juce::juce_wchar) lead, 1 };

    return { (juce::juce_wchar) character, length };
}
} // namespace

juce::String textFromBytes (const std::string& bytes)
{
    std::vector<juce::juce_wchar> characters;
    characters.reserve (bytes.size() + 1);

    for (size_t at = 0; at < bytes.size() && bytes[at] != '\0';)
    {
        const auto [character, length] = characterAt (bytes, at);
        characters.push_back (character);
        at += length;
    }

    // CharPointer_UTF32 carries no length, so the string is read up to this zero.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
