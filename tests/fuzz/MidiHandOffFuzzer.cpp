// The page's MIDI file hand-off: "startDrag" and "saveMidi" take the file's bytes as
// base64 and a proposed name, both as the page likes. Each call goes through the same
// steps as the editor's (fromBase64, textArgument, then prepareDragFile into the MIDI
// folder, or the save dialog's proposed file written as if the user confirmed it),
// against a MIDI folder inside a sandbox that is also the process's home folder.
// Checked: valid base64 decodes to its bytes up to the first foreign character; a
// drag of bytes always gets a file directly inside the MIDI folder that holds exactly
// those bytes; no file written earlier changes unless the user chose to replace it;
// and nothing ever appears anywhere in the sandbox but .mid files directly inside the
// MIDI folder.
#include "FuzzEntryPoints.h"
#include "FuzzChecks.h"
#include "FuzzText.h"
#include "KnownJuceFaults.h"
#include "editor/MidiFileHandOff.h"
#include "editor/NativeFunctions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <unistd.h>

namespace
{
struct Sandbox
{
    juce::File root, home, musicFolder, midiFolder;
};

Sandbox sandbox;

void removeSandbox() { sandbox.root.deleteRecursively(); }

using WrittenFiles = std::map<juce::String, juce::MemoryBlock>; // full path -> bytes it must hold

bool holds (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock content;
    return file.loadFileAsData (content) && content == bytes;
}

/** The page's file argument: usually the base64 of some bytes, sometimes two such
    texts in a row or followed by foreign text, sometimes any text or another kind of
    value. `expected` receives the bytes a valid encoding stands for, or nothing when
    the argument is not one. */
juce::var fileArgument (FuzzedDataProvider& input, std::optional<juce::MemoryBlock>& expected)
{
    switch (input.ConsumeIntegralInRange (0, 7))
    {
        case 0:
            return textFromBytes (input.ConsumeRandomLengthString (256));
        case 1:
            return input.ConsumeIntegral<int>();
        case 2:
            return {};
        default:
            break;
    }

    const auto first = input.ConsumeBytes<char> (input.ConsumeIntegralInRange<size_t> (0, 300));
    juce::MemoryBlock bytes (first.data(), first.size());
    auto text = juce::Base64::toBase64 (first.data(), first.size());

    // Padding closes a group, not the text, so a second encoding goes on decoding.
    if (input.ConsumeBool())
    {
        const auto second = input.ConsumeBytes<char> (input.ConsumeIntegralInRange<size_t> (0, 40));
        bytes.append (second.data(), second.size());
        text << juce::Base64::toBase64 (second.data(), second.size());
    }

    // Decoding ends at the first character outside the alphabet, whatever follows.
    if (input.ConsumeBool())
        text << input.PickValueInArray ({ "=", "-", "_", " ", "\n", "\xc3\xa9", ".", "%" })
             << textFromBytes (input.ConsumeRandomLengthString (16));

    expected = bytes;
    return text;
}

juce::var nameArgument (FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange (0, 7))
    {
        case 0:
            return {};
        case 1:
            return input.ConsumeFloatingPoint<double>();
        default:
            return textFromBytes (input.ConsumeRandomLengthString (300));
    }
}

/** A call's arguments: mostly the file and the name, sometimes fewer or one more. */
NativeArguments makeArguments (FuzzedDataProvider& input, std::optional<juce::MemoryBlock>& expected)
{
    NativeArguments arguments;
    expected.reset();
    const auto count = input.ConsumeIntegralInRange (0, 7);

    if (count > 0)
        arguments.add (fileArgument (input, expected));

    if (count > 1)
        arguments.add (nameArgument (input));

    if (count > 6)
        arguments.add (nameArgument (input));

    return arguments;
}

/** The bytes the file argument decodes to, checked against what it encodes. */
juce::MemoryBlock decodedFile (const NativeArguments& arguments, const std::optional<juce::MemoryBlock>& expected)
{
    const auto bytes = fromBase64 (arguments.isEmpty() ? juce::var() : arguments.getReference (0));

    if (expected.has_value())
        requireThat (sameBytes (bytes, *expected), "base64 decodes to its bytes up to a foreign character");

    requireThat (bytes.getSize() * 4 <= arguments[0].toString().getNumBytesAsUTF8() * 3,
                 "decoding makes at most three bytes of every four characters");
    return bytes;
}

/** "startDrag" up to the system's drag. */
void drag (const NativeArguments& arguments, const juce::MemoryBlock& bytes, juce::String& lastDragFile,
           juce::MemoryBlock& lastDragBytes, WrittenFiles& written)
{
    const auto file =
        prepareDragFile (sandbox.midiFolder, bytes, textArgument (arguments, 2), lastDragFile, lastDragBytes);

    if (bytes.isEmpty())
    {
        requireThat (file == juce::File(), "no bytes, nothing to drag");
        return;
    }

    requireThat (file != juce::File(), "a drag of bytes gets its file");
    requireThat (file.getParentDirectory() == sandbox.midiFolder, "a dragged file lies directly in the MIDI folder");
    requireThat (file.getFileName().endsWithIgnoreCase (".mid"), "a dragged file's name ends with .mid");
    requireThat (holds (file, bytes), "a dragged file holds exactly the dragged bytes");
    requireThat (lastDragFile == file.getFullPathName() && lastDragBytes == bytes, "the last drag is remembered");
    written[file.getFullPathName()] = bytes;
}

/** "saveMidi" with the dialog confirmed at the name it proposes. */
void save (const NativeArguments& arguments, const juce::MemoryBlock& bytes, WrittenFiles& written)
{
    // The editor makes the folder before the dialog opens in it.
    sandbox.midiFolder.createDirectory();
    const auto proposed = sandbox.midiFolder.getChildFile (safeFileName (textArgument (arguments, 2)));
    requireThat (proposed.getParentDirectory() == sandbox.midiFolder,
                 "the save dialog proposes a file in the MIDI folder");

    writeChosenMidiFile (proposed, bytes);

    if (bytes.isEmpty())
        return;

    const auto target = proposed.withFileExtension (".mid");
    requireThat (holds (target, bytes), "a saved file holds exactly the saved bytes");
    written[target.getFullPathName()] = bytes;
}

void requireUnchanged (const WrittenFiles& written)
{
    for (const auto& [path, bytes] : written)
        requireThat (holds (juce::File (path), bytes), "a file written earlier keeps its bytes");
}

void requireNothingOutsideTheMidiFolder()
{
    for (const auto& entry :
         juce::RangedDirectoryIterator (sandbox.root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();

        if (file == sandbox.home || file == sandbox.musicFolder || file == sandbox.midiFolder)
            continue;

        requireThat (! entry.isDirectory() && file.getParentDirectory() == sandbox.midiFolder &&
                         file.getFileName().endsWithIgnoreCase (".mid"),
                     "nothing but .mid files directly inside the MIDI folder is written");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A folder of its own, made the home folder too: a name that escaped the MIDI
    // folder through "~" or ".." would land in here.
    sandbox.root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("lumeno-fuzz-midi-hand-off-" + juce::String (getpid()));
    sandbox.home = sandbox.root.getChildFile ("home");
    sandbox.musicFolder = sandbox.root.getChildFile ("Music");
    sandbox.midiFolder = sandbox.musicFolder.getChildFile ("Lumeno");

    sandbox.root.deleteRecursively();
    requireThat (sandbox.home.createDirectory(), "the sandbox is made");
    requireThat (setenv ("HOME", sandbox.home.getFullPathName().toRawUTF8(), 1) == 0, "HOME is the sandbox's");
    std::atexit (removeSandbox);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    juce::String lastDragFile;
    juce::MemoryBlock lastDragBytes;
    WrittenFiles written;

    std::optional<juce::MemoryBlock> expected;
    NativeArguments arguments;

    for (auto calls = input.ConsumeIntegralInRange (1, 4); calls > 0; --calls)
    {
        // The page often sends the same file again, as when a pattern is dragged twice.
        if (arguments.isEmpty() || input.ConsumeIntegralInRange (0, 2) != 0)
            arguments = makeArguments (input, expected);

        const auto bytes = decodedFile (arguments, expected);

        if (input.ConsumeIntegralInRange (0, 3) != 0)
            drag (arguments, bytes, lastDragFile, lastDragBytes, written);
        else
            save (arguments, bytes, written);

        requireUnchanged (written);
    }

    requireNothingOutsideTheMidiFolder();
    sandbox.musicFolder.deleteRecursively();
    return 0;
}
