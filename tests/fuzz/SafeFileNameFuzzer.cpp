// safeFileName with any text. The name it gives must be one the file system accepts
// and that stays inside the folder it is given to: checked by the rules below and by
// creating the file in a folder of the fuzzer's own.
#include "FuzzEntryPoints.h"
#include "FuzzChecks.h"
#include "FuzzText.h"
#include "editor/MidiFileHandOff.h"

#include <unistd.h>

namespace
{
juce::File folder;

void removeFolder() { folder.deleteRecursively(); }

bool hasControlCharacter (const juce::String& text)
{
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;

    return false;
}

// What juce::File::createLegalFileName removes: separators of every system among them.
constexpr auto charactersTheFrameworkRemoves = "\"#@,;:<>*^|?\\/";

// Linux and macOS both take at most 255 bytes of UTF-8 for one name.
constexpr size_t longestNameInBytes = 255;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("lumeno-fuzz-safe-file-name-" + juce::String (getpid()));
    folder.deleteRecursively();
    requireThat (folder.createDirectory(), "the folder is made");
    std::atexit (removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto name = safeFileName (textFromBytes ({ reinterpret_cast<const char*> (data), size }));

    requireThat (name.endsWithIgnoreCase (".mid") && name.length() > 4, "a name ends with .mid after something");
    requireThat (! name.containsAnyOf (charactersTheFrameworkRemoves),
                 "a name holds no character the framework forbids");
    requireThat (! hasControlCharacter (name), "a name holds no control character");
    requireThat (name == name.trim(), "a name has no blanks at either end");
    requireThat (! name.startsWithChar ('~') && ! name.startsWithChar ('.'),
                 "a name starts with neither ~ (the home folder) nor . (hidden, or a path step)");
    requireThat (name.getNumBytesAsUTF8() <= longestNameInBytes, "a name fits the file system's 255 bytes");
    requireThat (safeFileName (name) == name, "a safe name stays as it is");

    const auto file = folder.getChildFile (name);
    requireThat (file.getParentDirectory() == folder && file.getFileName() == name,
                 "a name is a file directly inside the folder it is given to");
    requireThat (file.create().wasOk() && file.existsAsFile() && file.deleteFile(), "a file of that name can be made");
    return 0;
}
