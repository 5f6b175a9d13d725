/*
 * Turns one item file into a list entry, repeating the page's defaults so that both show the same.
 * readFile loads the text, readEntry parses it, and entryOfParsed checks the format, has
 * readContent fill in the music and then adds the members around it. A bad single member falls
 * back to a default, while bad text, format or kind, or content without a readable pattern, makes
 * the entry damaged with a reason. The index reads files from several threads at once, so nothing
 * here may write shared state.
 */
#include "LibraryItemReader.h"

#include "LibraryMemberNames.h"

#include "LibraryJson.h"
#include "LibrarySavedAt.h"
#include "LibraryTags.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <wctype.h>

#if JUCE_MAC
#include <xlocale.h>
#endif

namespace member = LibraryMemberNames;

namespace
{
// The page's tables (page/src/music/parts.ts, scales.ts, notes.ts and the defaults of
// page/src/state/document.ts): a stored pattern outside them reads as these defaults.
const juce::StringArray partIds { "lead",   "acid",  "arp",    "bass",  "offbass",
                                  "rumble", "reese", "chords", "stabs", "drums" };
const juce::StringArray scaleIds { "minor", "harm", "phryg", "major" };
// Indexed by root, so the order is fixed: 0 is C and the default root 9 is A.
const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr int defaultRoot = 9;
constexpr int defaultBars = 4;
constexpr double defaultBpm = 142.0;
constexpr int maxRating = 5;
constexpr int maxLayers = 6;
const juce::String defaultPart = "lead";
const juce::String defaultScale = "minor";

/** What the list shows of one pattern after the page's normalizePattern. */
struct PatternFacts
{
    juce::String name;
    juce::String part;
    int root = defaultRoot;
    juce::String scale;
    int bars = defaultBars;
};

bool isRecord (const juce::var& value) { return value.getDynamicObject() != nullptr; }

// A bool or a text of digits is no number here, although var would convert both.
bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }

/** JavaScript's Number.isInteger: a number with no fraction, of any size. */
bool isInteger (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return true;

    if (! value.isDouble())
        return false;

    const auto number = static_cast<double> (value);
    // Infinity equals its own floor, so it needs the separate finite test.
    return std::isfinite (number) && juce::exactlyEqual (std::floor (number), number);
}

std::optional<int> integerIn (const juce::var& value, int lowest, int highest)
{
    if (! isInteger (value))
        return std::nullopt;

    const auto number = static_cast<double> (value);

    // The range is tested on the double, before the cast, because casting a double that int cannot
    // hold is undefined. A value outside gives nothing rather than the nearest limit.
    if (number < lowest || number > highest)
        return std::nullopt;

    return (int) number;
}

juce::String textIn (const juce::var& value, const juce::StringArray& choices, const juce::String& fallback)
{
    // Compared with case: "Lead" is not "lead" and gives the fallback.
    return value.isString() && choices.contains (value.toString(), false) ? value.toString() : fallback;
}

std::optional<int> barChoice (const juce::var& value)
{
    const auto bars = integerIn (value, 2, 16);

    if (bars.has_value() && (*bars == 2 || *bars == 4 || *bars == 8 || *bars == 16))
        return bars;

    return std::nullopt;
}

/** The page's normalizePattern, as far as the list needs it: nothing without a note list. */
std::optional<PatternFacts> readPattern (const juce::var& value)
{
    if (! isRecord (value) || ! value[member::notes].isArray())
        return std::nullopt;

    PatternFacts facts;
    facts.bars = barChoice (value[member::bars]).value_or (defaultBars);
    facts.root = integerIn (value[member::root], 0, 11).value_or (defaultRoot);
    facts.part = textIn (value[member::part], partIds, defaultPart);
    facts.scale = textIn (value[member::scale], scaleIds, defaultScale);
    const auto& name = value[member::name];
    // An empty name is still a text and is kept. Without a name, root 9 and part "lead" give "A
    // lead"; root is already within 0 to 11 here, so the lookup finds a note.
    facts.name = name.isString() ? name.toString() : noteNames[facts.root] + " " + facts.part;
    return facts;
}

/** The page's normalizeStack over a file's stack: usable layers, at most six, and the selection. */
struct StackFacts
{
    std::vector<PatternFacts> layers;
    size_t selected = 0;
};

std::optional<StackFacts> readStack (const juce::var& value)
{
    if (! isRecord (value))
        return std::nullopt;

    StackFacts stack;

    if (const auto* layers = value[member::layers].getArray())
        for (const auto& layer : *layers)
            if (isRecord (layer) && stack.layers.size() < (size_t) maxLayers)
                if (auto pattern = readPattern (layer[member::pattern]))
                    stack.layers.push_back (std::move (*pattern));

    if (stack.layers.empty())
        return std::nullopt;

    // The range is that of the kept layers: with two of them, 0 and 1 pass and 2 falls back to 0.
    // The empty case has returned above, so the upper limit is never negative.
    stack.selected = (size_t) integerIn (value[member::selected], 0, (int) stack.layers.size() - 1).value_or (0);
    return stack;
}

/** JavaScript's String.prototype.split (" "): empty texts between neighbouring spaces kept. */
juce::StringArray splitAtSpaces (const juce::String& text)
{
    juce::StringArray words;
    auto rest = text;

    for (auto at = rest.indexOfChar (' '); at >= 0; at = rest.indexOfChar (' '))
    {
        words.add (rest.substring (0, at));
        rest = rest.substring (at + 1);
    }

    // The text after the last space, or the whole text when there is none. "A  lead" gives "A", ""
    // and "lead", so joining with single spaces restores the spacing.
    words.add (rest);
    return words;
}

/** The page's stackName: the first layer's name with its part word turned into "stack". */
juce::String stackName (const StackFacts& stack)
{
    const auto& first = stack.layers.front();
    auto words = splitAtSpaces (first.name);
    // Only the first word equal to the part is replaced: "A lead" becomes "A stack", while "Night"
    // has no such word and becomes "Night stack".
    const auto at = words.indexOf (first.part);

    if (at < 0)
        return first.name + " stack";

    words.set (at, "stack");
    return words.joinIntoString (" ");
}

juce::StringArray readTags (const juce::var& value)
{
    const auto* list = value.getArray();

    if (list == nullptr)
        return {};

    juce::StringArray tags;

    for (const auto& tag : *list)
    {
        // One tag that is not a text drops the whole list, not just that tag.
        if (! tag.isString())
            return {};

        tags.add (tag.toString());
    }

    return cleanLibraryTags (tags);
}

double readBpm (const juce::var& value)
{
    if (! isNumber (value))
        return defaultBpm;

    const auto bpm = static_cast<double> (value);
    // Zero and negative tempos also give the default; there is no upper limit.
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultBpm;
}

juce::String reasonOfFormat (const juce::var& format)
{
    if (! isInteger (format) || static_cast<double> (format) < 1.0)
        return "no valid format number";

    // Compared as doubles, since a whole number of any size gets this far and might not fit an
    // int.
    if (static_cast<double> (format) > LibraryItemReader::libraryFormat)
        return "made by a newer version";

    return {};
}

// The part comes from the shown layer, but root and scale come from the key layer; for a single
// pattern both are the same.
void describeMusic (LibraryEntry& entry, const PatternFacts& shown, const PatternFacts& key, int bars)
{
    entry.part = shown.part;
    entry.root = key.root;
    entry.scale = key.scale;
    entry.bars = bars;
}

/** Fills the entry's kind and music from the stored members, or gives the damaged reason. */
juce::String readContent (const juce::var& stored, LibraryEntry& entry, juce::String& fallbackName)
{
    const auto& kind = stored[member::kind];

    if (kind.isString() && kind.toString() == "pattern")
    {
        const auto pattern = readPattern (stored[member::pattern]);

        if (! pattern.has_value())
            return "the pattern is unreadable";

        entry.kind = "pattern";
        describeMusic (entry, *pattern, *pattern, pattern->bars);
        fallbackName = pattern->name;
        return {};
    }

    if (kind.isString() && kind.toString() == "stack")
    {
        const auto stack = readStack (stored[member::stack]);

        if (! stack.has_value())
            return "the stack has no readable layer";

        // The stack's key is its selected layer's when melodic, else its first melodic
        // layer's; drums alone have none and the shown layer stands in (keyPattern).
        const auto& shown = stack->layers[stack->selected];
        const auto* key = &shown;

        // With drums selected above a bass in root 4 and a lead in root 7, the entry shows part
        // "drums" with root 4. If all layers are drums, key stays on the shown one.
        if (shown.part == "drums")
            for (const auto& layer : stack->layers)
                if (layer.part != "drums")
                {
                    key = &layer;
                    break;
                }

        auto bars = 0;

        // The longest layer sets the length: layers of 4 and 16 bars give 16.
        for (const auto& layer : stack->layers)
            bars = std::max (bars, layer.bars);

        entry.kind = "stack";
        describeMusic (entry, shown, *key, bars);
        fallbackName = stackName (*stack);
        return {};
    }

    return "unknown kind";
}

} // namespace

LibraryEntry LibraryItemReader::entryOfParsed (const juce::String& id, bool parsed, const juce::var& stored)
{
    if (! parsed)
        return LibraryEntry::damaged (id, "not JSON");

    if (! isRecord (stored))
        return LibraryEntry::damaged (id, "not a library item");

    // Checked before the content, so a file of a later format is reported as such and not as an
    // unknown kind.
    if (const auto reason = reasonOfFormat (stored[member::format]); reason.isNotEmpty())
        return LibraryEntry::damaged (id, reason);

    LibraryEntry entry;
    entry.id = id;
    juce::String fallbackName;

    if (const auto reason = readContent (stored, entry, fallbackName); reason.isNotEmpty())
        return LibraryEntry::damaged (id, reason);

    const auto& name = stored[member::name];
    entry.name = name.isString() ? name.toString() : fallbackName;
    entry.bpm = readBpm (stored[member::bpm]);
    entry.tags = readTags (stored[member::tags]);
    // Out of range means unrated, not clamped: 6 gives 0, not 5.
    entry.rating = integerIn (stored[member::rating], 0, maxRating).value_or (0);
    entry.savedAt = readLibrarySavedAt (stored[member::savedAt]);
    return entry;
}

LibraryEntry LibraryItemReader::readEntry (const juce::String& id, const juce::String& text)
{
    juce::var stored;
    // Nothing here looks inside a note list, only whether there is one, so a parse that skims the
    // notes is enough.
    const auto parsed = LibraryJson::parseSkimmingNoteLists (text, stored);
    return entryOfParsed (id, parsed, stored);
}

// Also loads the index file. On false, text is left as it was; an empty file counts as loaded, and
// its text is left for the parser to judge.
bool LibraryItemReader::loadText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    // An empty file's block has no data at all, which memchr must not be given.
    if (size == 0)
    {
        text = {};
        return true;
    }

    // A NUL would end the text early and let a file with garbage after its JSON read
    // as good; the page's reader sees the whole file.
    if (std::memchr (data, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (data, (int) size))
        return false;

    text = juce::String::fromUTF8 (data, (int) size);
    return true;
}

LibraryEntry LibraryItemReader::readFile (const juce::String& id, const juce::File& file)
{
    juce::String text;

    // A file that cannot be loaded gets the same reason as one that fails to parse.
    if (! loadText (file, text))
        return LibraryEntry::damaged (id, "not JSON");

    return readEntry (id, text);
}
