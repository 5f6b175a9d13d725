#include "LibraryItemReader.h"

#include "LibraryMemberNames.h"

#include "LibraryJson.h"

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

bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }

/** JavaScript's Number.isInteger: a number with no fraction, of any size. */
bool isInteger (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return true;

    if (! value.isDouble())
        return false;

    const auto number = static_cast<double> (value);
    return std::isfinite (number) && juce::exactlyEqual (std::floor (number), number);
}

std::optional<int> integerIn (const juce::var& value, int lowest, int highest)
{
    if (! isInteger (value))
        return std::nullopt;

    const auto number = static_cast<double> (value);

    if (number < lowest || number > highest)
        return std::nullopt;

    return (int) number;
}

juce::String textIn (const juce::var& value, const juce::StringArray& choices, const juce::String& fallback)
{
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

    words.add (rest);
    return words;
}

/** The page's stackName: the first layer's name with its part word turned into "stack". */
juce::String stackName (const StackFacts& stack)
{
    const auto& first = stack.layers.front();
    auto words = splitAtSpaces (first.name);
    const auto at = words.indexOf (first.part);

    if (at < 0)
        return first.name + " stack";

    words.set (at, "stack");
    return words.joinIntoString (" ");
}

/** JavaScript's White_Space and line terminators, the characters String.prototype.trim removes. */
bool isJavaScriptSpace (juce::juce_wchar c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
           c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

juce::String trimmedAsJavaScript (const juce::String& text)
{
    auto start = text.getCharPointer();

    while (! start.isEmpty() && isJavaScriptSpace (*start))
        ++start;

    auto end = start.findTerminatingNull();
    auto last = end;

    while (last > start)
    {
        auto before = last;
        --before;

        if (! isJavaScriptSpace (*before))
            break;

        last = before;
    }

    return juce::String (start, last);
}

/** A UTF-8 locale of our own for lower case. juce::String::toLowerCase follows the
    process's locale, which a host never sets, so it lowers ASCII only, where JavaScript
    lowers every script: "Ümlaut" and "ümlaut" are one tag to the page. Made once and never
    changed, so every instance may share it. */
locale_t lowerCaseLocale()
{
    static const auto locale = []
    {
        for (const auto* name : { "C.UTF-8", "UTF-8", "en_US.UTF-8" })
            if (const auto made = ::newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr))
                return made;

        return (locale_t) nullptr;
    }();
    return locale;
}

/** The text in lower case, letter by letter, as JavaScript's toLowerCase gives it for all
    but the few letters that lower to two (a dotted capital I). */
juce::String lowerCaseAsJavaScript (const juce::String& text)
{
    const auto locale = lowerCaseLocale();

    if (locale == (locale_t) nullptr)
        return text.toLowerCase();

    juce::String lower;
    lower.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        lower += juce::String::charToString ((juce::juce_wchar)::towlower_l ((wint_t) *c, locale));

    return lower;
}

juce::StringArray readTags (const juce::var& value)
{
    const auto* list = value.getArray();

    if (list == nullptr)
        return {};

    juce::StringArray tags;

    for (const auto& tag : *list)
    {
        if (! tag.isString())
            return {};

        tags.add (tag.toString());
    }

    return LibraryItemReader::cleanTags (tags);
}

double readBpm (const juce::var& value)
{
    if (! isNumber (value))
        return defaultBpm;

    const auto bpm = static_cast<double> (value);
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultBpm;
}

juce::String reasonOfFormat (const juce::var& format)
{
    if (! isInteger (format) || static_cast<double> (format) < 1.0)
        return "no valid format number";

    if (static_cast<double> (format) > LibraryItemReader::libraryFormat)
        return "made by a newer version";

    return {};
}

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

        if (shown.part == "drums")
            for (const auto& layer : stack->layers)
                if (layer.part != "drums")
                {
                    key = &layer;
                    break;
                }

        auto bars = 0;

        for (const auto& layer : stack->layers)
            bars = std::max (bars, layer.bars);

        entry.kind = "stack";
        describeMusic (entry, shown, *key, bars);
        fallbackName = stackName (*stack);
        return {};
    }

    return "unknown kind";
}

//==============================================================================
// Times: the ISO-8601 forms of Date.parse, turned into Date.prototype.toISOString's text.

/** Reads exactly `count` digits. */
std::optional<int> digitsAt (const juce::String& text, int& at, int count)
{
    auto value = 0;

    for (int i = 0; i < count; ++i, ++at)
    {
        const auto c = text[at];

        if (c < '0' || c > '9')
            return std::nullopt;

        value = value * 10 + (int) (c - '0');
    }

    return value;
}

bool skip (const juce::String& text, int& at, juce::juce_wchar c)
{
    if (text[at] != c)
        return false;

    ++at;
    return true;
}

/** Days from 1970-01-01 to a civil date; the day may run past its month, as Date.UTC lets it. */
juce::int64 daysFromCivil (juce::int64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const auto era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = year - era * 400;
    const auto dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

struct ClockTime
{
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
};

std::optional<ClockTime> readClock (const juce::String& text, int& at)
{
    ClockTime clock;
    const auto hours = digitsAt (text, at, 2);

    if (! hours || ! skip (text, at, ':'))
        return std::nullopt;

    const auto minutes = digitsAt (text, at, 2);

    if (! minutes)
        return std::nullopt;

    clock.hours = *hours;
    clock.minutes = *minutes;

    if (skip (text, at, ':'))
    {
        const auto seconds = digitsAt (text, at, 2);

        if (! seconds)
            return std::nullopt;

        clock.seconds = *seconds;

        if (skip (text, at, '.'))
        {
            // Fractions beyond milliseconds are cut, as Date keeps whole milliseconds.
            auto digits = 0;

            for (; text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
                if (digits < 3)
                    clock.millis = clock.millis * 10 + (int) (text[at] - '0');

            if (digits == 0)
                return std::nullopt;

            for (; digits < 3; ++digits)
                clock.millis *= 10;
        }
    }

    const auto valid =
        clock.minutes <= 59 && clock.seconds <= 59 &&
        (clock.hours < 24 || (clock.hours == 24 && clock.minutes == 0 && clock.seconds == 0 && clock.millis == 0));
    return valid ? std::optional<ClockTime> (clock) : std::nullopt;
}

/** The zone after a time: "Z", an offset "+HH:mm" in minutes east, or none (local time). */
std::optional<std::optional<int>> readZone (const juce::String& text, int& at)
{
    if (skip (text, at, 'Z') || skip (text, at, 'z'))
        return std::optional<int> (0);

    const auto sign = text[at];

    if (sign != '+' && sign != '-')
        return std::optional<int>();

    ++at;
    const auto hours = digitsAt (text, at, 2);

    if (! hours || ! skip (text, at, ':'))
        return std::nullopt;

    const auto minutes = digitsAt (text, at, 2);

    if (! minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;

    const auto offset = *hours * 60 + *minutes;
    return std::optional<int> (sign == '+' ? offset : -offset);
}

juce::String isoText (juce::int64 millis)
{
    const auto days = (juce::int64) std::floor ((double) millis / 86400000.0);
    const auto inDay = millis - days * 86400000;

    // civil_from_days, the inverse of daysFromCivil.
    const auto z = days + 719468;
    const auto era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = z - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto mp = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const auto month = mp < 10 ? mp + 3 : mp - 9;
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const auto pad = [] (juce::int64 value, int width) { return juce::String (value).paddedLeft ('0', width); };
    const auto yearText =
        (year >= 0 && year <= 9999) ? pad (year, 4) : juce::String (year < 0 ? "-" : "+") + pad (std::abs (year), 6);

    return yearText + "-" + pad (month, 2) + "-" + pad (day, 2) + "T" + pad (inDay / 3600000, 2) + ":" +
           pad (inDay / 60000 % 60, 2) + ":" + pad (inDay / 1000 % 60, 2) + "." + pad (inDay % 1000, 3) + "Z";
}

/** Milliseconds from the epoch of a time without a zone, read in this machine's local time. */
juce::int64 localMillis (int year, int month, int day, const ClockTime& clock)
{
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = clock.hours;
    parts.tm_min = clock.minutes;
    parts.tm_sec = clock.seconds;
    parts.tm_isdst = -1;
    return (juce::int64) std::mktime (&parts) * 1000 + clock.millis;
}
} // namespace

juce::String LibraryItemReader::readSavedAt (const juce::var& value)
{
    if (! value.isString())
        return {};

    const auto text = value.toString();
    auto at = 0;
    const auto year = digitsAt (text, at, 4);

    if (! year)
        return {};

    auto month = 1;
    auto day = 1;

    if (skip (text, at, '-'))
    {
        const auto monthRead = digitsAt (text, at, 2);

        if (! monthRead || *monthRead < 1 || *monthRead > 12)
            return {};

        month = *monthRead;

        if (skip (text, at, '-'))
        {
            const auto dayRead = digitsAt (text, at, 2);

            if (! dayRead || *dayRead < 1 || *dayRead > 31)
                return {};

            day = *dayRead;
        }
    }

    const auto dateMillis = daysFromCivil (*year, month, day) * 86400000;

    if (at == text.length())
        return isoText (dateMillis);

    if (! (skip (text, at, 'T') || skip (text, at, 't') || skip (text, at, ' ')))
        return {};

    const auto clock = readClock (text, at);

    if (! clock)
        return {};

    const auto zone = readZone (text, at);

    if (! zone || at != text.length())
        return {};

    const auto clockMillis =
        ((juce::int64) clock->hours * 3600 + clock->minutes * 60 + clock->seconds) * 1000 + clock->millis;

    if (! zone->has_value())
        return isoText (localMillis (*year, month, day, *clock));

    return isoText (dateMillis + clockMillis - (juce::int64) * *zone * 60000);
}

juce::StringArray LibraryItemReader::cleanTags (const juce::StringArray& tags)
{
    juce::StringArray seen;
    juce::StringArray result;

    for (const auto& tag : tags)
    {
        const auto trimmed = trimmedAsJavaScript (tag);
        const auto key = lowerCaseAsJavaScript (trimmed);

        if (trimmed.isEmpty() || seen.contains (key))
            continue;

        seen.add (key);
        result.add (trimmed);
    }

    return result;
}

LibraryEntry LibraryItemReader::entryOfParsed (const juce::String& id, bool parsed, const juce::var& stored)
{
    if (! parsed)
        return LibraryEntry::damaged (id, "not JSON");

    if (! isRecord (stored))
        return LibraryEntry::damaged (id, "not a library item");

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
    entry.rating = integerIn (stored[member::rating], 0, maxRating).value_or (0);
    entry.savedAt = readSavedAt (stored[member::savedAt]);
    return entry;
}

LibraryEntry LibraryItemReader::readEntry (const juce::String& id, const juce::String& text)
{
    juce::var stored;
    const auto parsed = LibraryJson::parseSkimmingNoteLists (text, stored);
    return entryOfParsed (id, parsed, stored);
}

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

    if (! loadText (file, text))
        return LibraryEntry::damaged (id, "not JSON");

    return readEntry (id, text);
}
