#include "LibraryTags.h"

#include <clocale>
#include <wctype.h>

#if JUCE_MAC
#include <xlocale.h>
#endif

namespace
{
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
} // namespace

juce::StringArray cleanLibraryTags (const juce::StringArray& tags)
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
