/*
 * Checks ids before they become file names and builds paths only from ids that pass.
 */
#include "LibraryId.h"

namespace
{
// With the 12 bytes of ".lumeno.json" the longest name has 252, under the usual file name limit of
// 255.
constexpr size_t maxIdBytes = 240;
}

bool isValidLibraryId (const juce::String& id)
{
    if (id.isEmpty() || id == "." || id == ".." || id.getNumBytesAsUTF8() > maxIdBytes)
        return false;

    if (id.startsWithChar ('.') || id.startsWithChar ('~') || id.containsAnyOf ("/\\"))
        return false;

    for (auto c = id.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f)
            return false;

    return true;
}

juce::File libraryFileOf (const juce::File& folder, const juce::String& id, const juce::String& suffix)
{
    if (! isValidLibraryId (id))
        return {};

    const auto file = folder.getChildFile (id + suffix);
    return file.getParentDirectory() == folder ? file : juce::File();
}
