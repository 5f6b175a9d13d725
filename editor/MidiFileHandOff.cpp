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
    auto name = juce::File::createLegalFileName (proposedName.trim());

    // A leading "~" would make juce::File read the name as a path from the home folder.
    if (name.startsWithChar ('~'))
        name = "_" + name.substring (1);

    if (! name.endsWithIgnoreCase (".mid"))
        name << ".mid";

    if (name.length() < 5)
        return "Lumeno.mid";

    return name;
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

    if (bytes == lastDragBytes && lastDragFile.isNotEmpty() && juce::File (lastDragFile).existsAsFile())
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
