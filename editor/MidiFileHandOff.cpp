#include "MidiFileHandOff.h"

namespace
{
constexpr int notInAlphabet = -1;

int sextetOf (char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';

    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;

    if (c >= '0' && c <= '9')
        return c - '0' + 52;

    if (c == '+')
        return 62;

    if (c == '/')
        return 63;

    return notInAlphabet;
}

bool holdsExactly (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock content;
    return file.loadFileAsData (content) && content == bytes;
}

// The framework's legal-name rule keeps at most 128 characters, and Linux and macOS
// take at most 255 bytes of UTF-8 for a name. Staying well under the bytes leaves
// room for the number prepareDragFile adds to a name that is taken ("Lead_12.mid").
constexpr int longestNameInCharacters = 128;
constexpr int longestNameInBytes = 240;

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String kept;

    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        if (const auto character = c.getAndAdvance(); character >= 0x20 && character != 0x7f)
            kept << juce::String::charToString (character);

    return kept;
}

/** Stem and extension, the stem cut from its end until the name fits both limits. */
juce::String fittedName (juce::String stem, const juce::String& extension)
{
    const auto fits = [&extension] (const juce::String& s)
    {
        return s.length() + extension.length() <= longestNameInCharacters &&
               s.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() <= (size_t) longestNameInBytes;
    };

    while (! fits (stem))
        stem = stem.dropLastCharacters (1);

    return stem.trimEnd() + extension;
}
} // namespace

juce::MemoryBlock fromBase64 (const juce::var& value)
{
    const auto text = value.toString();

    // Every character of the alphabet is ASCII, so the text is read byte by byte: the
    // first byte of any other character, well-formed UTF-8 or not, is outside the
    // alphabet and ends the decoding before anything after it is looked at.
    const auto* next = text.toRawUTF8();
    juce::MemoryBlock bytes;

    for (;;)
    {
        const auto w = sextetOf (next[0]);
        const auto x = w == notInAlphabet ? notInAlphabet : sextetOf (next[1]);

        if (x == notInAlphabet)
            break;

        const auto thirdIsPadding = next[2] == '=';
        const auto y = thirdIsPadding ? 0 : sextetOf (next[2]);

        if (y == notInAlphabet)
            break;

        const auto fourthIsPadding = next[3] == '=';
        const auto z = fourthIsPadding ? 0 : sextetOf (next[3]);

        if (z == notInAlphabet)
            break;

        const juce::uint8 group[] = { (juce::uint8) ((w << 2) | (x >> 4)), (juce::uint8) (((x & 0x0f) << 4) | (y >> 2)),
                                      (juce::uint8) (((y & 0x03) << 6) | z) };
        bytes.append (group, thirdIsPadding ? 1u : (fourthIsPadding ? 2u : 3u));
        next += 4;
    }

    return bytes;
}

juce::String safeFileName (const juce::String& proposedName)
{
    const auto legal = juce::File::createLegalFileName (withoutControlCharacters (proposedName)).trim();
    const auto hasExtension = legal.endsWithIgnoreCase (".mid");
    const auto extension = hasExtension ? legal.getLastCharacters (4) : juce::String (".mid");
    auto stem = (hasExtension ? legal.dropLastCharacters (4) : legal).trim();

    if (stem.isEmpty())
        return "Lumeno.mid";

    // A leading "~" would make juce::File read the name as a path from the home
    // folder; a leading "." hides the file, and "." or ".." alone are steps of a path.
    if (stem.startsWithChar ('~') || stem.startsWithChar ('.'))
        stem = "_" + stem.substring (1);

    return fittedName (stem, extension);
}

juce::File getMidiFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Lumeno");
}

juce::File prepareDragFile (const juce::File& midiFolder, const juce::MemoryBlock& bytes,
                            const juce::String& proposedName, juce::String& lastDragFile,
                            juce::MemoryBlock& lastDragBytes)
{
    // The page always sends a whole file; no bytes would only ever replace a good
    // file with an empty one, so there is nothing to drag.
    if (bytes.isEmpty())
        return {};

    // The file of the last drag is handed out again only while it still holds its
    // bytes: the save dialog or another program may have replaced it since.
    if (bytes == lastDragBytes && lastDragFile.isNotEmpty() && holdsExactly (juce::File (lastDragFile), bytes))
        return juce::File (lastDragFile);

    // A failure to create the folder is not examined: the write below fails then.
    midiFolder.createDirectory();

    auto file = midiFolder.getChildFile (safeFileName (proposedName));

    if (file.existsAsFile() && ! holdsExactly (file, bytes))
        file = midiFolder.getNonexistentChildFile (file.getFileNameWithoutExtension(), ".mid", false);

    // safeFileName leaves no separator in the name, so this only guards against a
    // future change of that rule ever letting a page-chosen name escape the folder.
    if (file.getParentDirectory() != midiFolder)
        return {};

    if (! file.existsAsFile() && ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        return {};

    lastDragFile = file.getFullPathName();
    lastDragBytes = bytes;
    return file;
}

void writeChosenMidiFile (const juce::File& chosenFile, const juce::MemoryBlock& bytes)
{
    // Writing no bytes would delete the chosen file (the framework's rule for an
    // empty replacement), so an empty block writes nothing.
    if (bytes.isEmpty())
        return;

    chosenFile.withFileExtension (".mid").replaceWithData (bytes.getData(), bytes.getSize());
}
