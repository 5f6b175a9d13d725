/*
 * Turns JSON text into juce::var trees and back. parseText hands a UTF-8 view to StrictReader, a
 * recursive descent reader whose methods share one position, at: a value method starts on the
 * first byte of its value and, on success, leaves at just past it. A false return travels straight
 * up and ends the read, so after a failure neither the position nor a partial value means
 * anything. Note lists can be checked without being built, and both paths must accept the same
 * texts. Writing is a separate recursion in appendValue, with numberText laying out the doubles.
 */
#include "LibraryJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace
{
// JSON.parse has a nesting limit of its own (it throws, and the page reads "not JSON");
// without one a file of a million "[" would end this reader's stack.
constexpr int maxDepth = 512;

// The largest integer a JavaScript number holds exactly.
constexpr double maxSafeInteger = 9007199254740992.0;

/** A member name as an Identifier. Making one takes the lock of JUCE's global string
    pool, and a list reads thousands of files on several threads at once, all naming the
    same few members: each thread keeps the names it has made. Bounded, so a file of a
    million different names cannot grow it for ever. */
juce::Identifier memberName (const juce::String& name)
{
    constexpr size_t maxKeptNames = 1024;
    thread_local std::unordered_map<juce::String, juce::Identifier> kept;

    if (const auto found = kept.find (name); found != kept.end())
        return found->second;

    // The whole map goes at once: the 1025th distinct name empties it and becomes its first entry.
    // Names still in use are simply made again.
    if (kept.size() >= maxKeptNames)
        kept.clear();

    // Returned by value, so a later clear cannot leave a caller with a reference into the map.
    return kept.emplace (name, juce::Identifier (name)).first->second;
}

class StrictReader
{
public:
    // The bytes are borrowed, so the text behind the view must outlive the reader. One reader
    // serves one document, as nothing sets the position back to the start.
    StrictReader (std::string_view textToRead, bool skimNoteListsToUse) :
        text (textToRead), skimNoteLists (skimNoteListsToUse)
    {
    }

    bool readDocument (juce::var& result)
    {
        skipWhiteSpace();

        if (! readValue (result, 0))
            return false;

        skipWhiteSpace();
        // Text left after the value fails the document: "{} x" stops with the position on the x.
        return at == text.size();
    }

private:
    std::string_view text;
    bool skimNoteLists = false;
    size_t at = 0;

    bool atEnd() const { return at >= text.size(); }
    // The end reads as a NUL, which begins no token, so callers can test the next byte without a
    // bounds check and cut-off text takes their failure branch.
    char peek() const { return atEnd() ? '\0' : text[at]; }

    void skipWhiteSpace()
    {
        // JSON knows just these four; a form feed or a no-break space stays where it is and makes
        // the next token fail.
        while (! atEnd() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    bool readWord (std::string_view word)
    {
        // Near the end substr gives a shorter piece, so "tru" compares unequal instead of being
        // read past the text.
        if (text.substr (at, word.size()) != word)
            return false;

        at += word.size();
        return true;
    }

    bool readValue (juce::var& result, int depth)
    {
        // The outermost list has depth 0, so 513 lists may nest if the innermost is empty; a value
        // inside that one would be at depth 513 and is refused.
        if (depth > maxDepth)
            return false;

        switch (peek())
        {
            case '{':
                return readObject (result, depth);
            case '[':
                return readArray (result, depth);
            case '"':
            {
                juce::String string;

                if (! readString (string))
                    return false;

                result = string;
                return true;
            }
            case 't':
                // Set before the word is checked: "trap" leaves true here although the call fails,
                // and parseText discards it.
                result = true;
                return readWord ("true");
            case 'f':
                result = false;
                return readWord ("false");
            case 'n':
                result = juce::var();
                return readWord ("null");
            default:
                // The end of the text and a stray "]" come here too, and fail because readNumber
                // finds no digit.
                return readNumber (result);
        }
    }

    bool readObject (juce::var& result, int depth)
    {
        ++at;
        // The Ptr owns the object while its members are read, so an early return frees it. On
        // success the var takes its own reference before the Ptr goes.
        auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
        skipWhiteSpace();

        if (peek() == '}')
        {
            ++at;
            result = juce::var (object.get());
            return true;
        }

        for (;;)
        {
            skipWhiteSpace();
            juce::String name;

            // After a comma the loop comes back here and needs a name, which is what refuses
            // {"a":1,}.
            if (peek() != '"' || ! readString (name))
                return false;

            skipWhiteSpace();

            if (peek() != ':')
                return false;

            ++at;
            skipWhiteSpace();
            juce::var member;

            // The name counts at whatever depth it occurs. A "notes" that is not a list is read in
            // full below, so the caller still sees its real type.
            if (skimNoteLists && name == "notes" && peek() == '[')
            {
                // The bulk of an item file: checked as JSON, but not built.
                if (! skipValue (depth + 1))
                    return false;

                // A list, not a void value, so a test for a note list still succeeds. Its length
                // says nothing about the file.
                member = juce::Array<juce::var>();
            }
            else if (! readValue (member, depth + 1))
                return false;

            // A repeated name overwrites the value in its slot: {"a":1,"b":2,"a":3} gives a = 3,
            // still ahead of b.
            object->setProperty (memberName (name), member);
            skipWhiteSpace();

            if (peek() == ',')
            {
                ++at;
                continue;
            }

            if (peek() != '}')
                return false;

            ++at;
            result = juce::var (object.get());
            return true;
        }
    }

    /** Checks one value as readValue would, building nothing. */
    bool skipValue (int depth)
    {
        // The same limit as in readValue, counted from the same depth, so skimming does not change
        // which texts are refused.
        if (depth > maxDepth)
            return false;

        switch (peek())
        {
            case '{':
                return skipList (depth, '}', true);
            case '[':
                return skipList (depth, ']', false);
            case '"':
                return skipString();
            case 't':
                return readWord ("true");
            case 'f':
                return readWord ("false");
            case 'n':
                return readWord ("null");
            default:
            {
                // Converted and thrown away, so that one number grammar serves both paths.
                juce::var number;
                return readNumber (number);
            }
        }
    }

    /** An object's members or an array's items, checked. */
    bool skipList (int depth, char close, bool members)
    {
        ++at;
        skipWhiteSpace();

        if (peek() == close)
        {
            ++at;
            return true;
        }

        for (;;)
        {
            skipWhiteSpace();

            if (members)
            {
                if (peek() != '"' || ! skipString())
                    return false;

                skipWhiteSpace();

                if (peek() != ':')
                    return false;

                ++at;
                skipWhiteSpace();
            }

            if (! skipValue (depth + 1))
                return false;

            skipWhiteSpace();

            if (peek() == ',')
            {
                ++at;
                continue;
            }

            if (peek() != close)
                return false;

            ++at;
            return true;
        }
    }

    bool skipString()
    {
        ++at;

        while (! atEnd())
        {
            const auto c = (unsigned char) text[at++];

            if (c == '"')
                return true;

            if (c < 0x20)
                return false;

            if (c != '\\')
                continue;

            if (atEnd())
                return false;

            const auto escaped = text[at++];

            if (escaped == 'u')
            {
                juce::uint32 unit = 0;

                if (! readHexDigits (unit))
                    return false;
            }
            else if (std::string_view ("\"\\/bfnrt").find (escaped) == std::string_view::npos)
                return false;
        }

        return false;
    }

    bool readArray (juce::var& result, int depth)
    {
        ++at;
        juce::Array<juce::var> items;
        skipWhiteSpace();

        if (peek() == ']')
        {
            ++at;
            result = items;
            return true;
        }

        for (;;)
        {
            skipWhiteSpace();
            juce::var item;

            // On "[1,]" this meets the "]", finds no number there and fails, so a trailing comma
            // is refused.
            if (! readValue (item, depth + 1))
                return false;

            items.add (std::move (item));
            skipWhiteSpace();

            if (peek() == ',')
            {
                ++at;
                continue;
            }

            if (peek() != ']')
                return false;

            ++at;
            result = std::move (items);
            return true;
        }
    }

    bool readHexDigits (juce::uint32& unit)
    {
        // Checked up front, so the loop can take four bytes without testing for the end.
        if (at + 4 > text.size())
            return false;

        unit = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit =
                juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[at++]);

            if (digit < 0)
                return false;

            // The digits "00e9" give 0, 0, 14 and then 14 * 16 + 9 = 233.
            unit = unit * 16 + (juce::uint32) digit;
        }

        return true;
    }

    // A \u escape, with the low half that follows a high surrogate. A lone half, which
    // JavaScript keeps but UTF-8 cannot hold, reads as the replacement character.
    bool readUnicodeEscape (juce::uint32& codePoint)
    {
        juce::uint32 unit = 0;

        if (! readHexDigits (unit))
            return false;

        codePoint = unit;

        // A low half with no high half before it. It lies outside d800 to dbff, so the next test
        // returns with the replacement character.
        if (unit >= 0xdc00 && unit <= 0xdfff)
            codePoint = 0xfffd;

        if (unit < 0xd800 || unit > 0xdbff)
            return true;

        codePoint = 0xfffd;

        if (text.substr (at, 2) != "\\u")
            return true;

        const auto before = at;
        at += 2;
        juce::uint32 low = 0;

        // Bad digits in the second escape fail the whole string, even though a lone first half
        // would have been accepted.
        if (! readHexDigits (low))
            return false;

        // Each half carries ten bits: d83d and de00 give 10000 + (3d shifted left by 10 = f400) +
        // 200 = 1f600, all in hex.
        if (low >= 0xdc00 && low <= 0xdfff)
            codePoint = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
        else
            at = before;

        return true;
    }

    static void appendUtf8 (std::string& bytes, juce::uint32 codePoint)
    {
        char encoded[4] = {};
        // Worked out beforehand because write reports no length: 1 byte up to 7f, 4 bytes beyond
        // ffff.
        const auto size = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) codePoint);
        juce::CharPointer_UTF8 writer (encoded);
        writer.write ((juce::juce_wchar) codePoint);
        bytes.append (encoded, size);
    }

    bool readString (juce::String& result)
    {
        ++at;
        // Gathered as bytes and decoded once at the closing quote, so characters beyond ASCII pass
        // through untouched and an escape adds its own UTF-8.
        std::string bytes;

        for (;;)
        {
            if (atEnd())
                return false;

            const auto c = (unsigned char) text[at];

            if (c == '"')
            {
                ++at;
                result = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
                return true;
            }

            // A raw line break or tab inside a string is not JSON; it has to be written as an
            // escape.
            if (c < 0x20)
                return false;

            ++at;

            if (c != '\\')
            {
                bytes.push_back ((char) c);
                continue;
            }

            if (! readEscape (bytes))
                return false;
        }
    }

    // Starts just after the backslash and appends what the escape stands for. Forms that
    // JavaScript source allows but JSON does not, such as \x41 or \', fail the string.
    bool readEscape (std::string& bytes)
    {
        if (atEnd())
            return false;

        const auto c = text[at++];

        switch (c)
        {
            case '"':
            case '\\':
            case '/':
                bytes.push_back (c);
                return true;
            case 'b':
                bytes.push_back ('\b');
                return true;
            case 'f':
                bytes.push_back ('\f');
                return true;
            case 'n':
                bytes.push_back ('\n');
                return true;
            case 'r':
                bytes.push_back ('\r');
                return true;
            case 't':
                bytes.push_back ('\t');
                return true;
            case 'u':
            {
                juce::uint32 codePoint = 0;

                if (! readUnicodeEscape (codePoint))
                    return false;

                appendUtf8 (bytes, codePoint);
                return true;
            }
            default:
                return false;
        }
    }

    size_t skipDigits()
    {
        const auto start = at;

        while (! atEnd() && text[at] >= '0' && text[at] <= '9')
            ++at;

        // The count lets readNumber refuse a part without digits, as in "-", "1." and "1e".
        return at - start;
    }

    bool readNumber (juce::var& result)
    {
        const auto start = at;

        if (peek() == '-')
            ++at;

        // A leading zero stands alone: on "012" the number ends after the 0, and the caller fails
        // on the 1, where it expects a comma, a closing bracket or the end.
        if (peek() == '0')
            ++at;
        else if (skipDigits() == 0)
            return false;

        // Tells how the number was written, not what it is worth: "5" may become an integer, while
        // "5.0" and "5e0" stay doubles.
        auto whole = true;

        if (peek() == '.')
        {
            ++at;
            whole = false;

            if (skipDigits() == 0)
                return false;
        }

        if (peek() == 'e' || peek() == 'E')
        {
            ++at;
            whole = false;

            if (peek() == '+' || peek() == '-')
                ++at;

            if (skipDigits() == 0)
                return false;
        }

        // from_chars reads the shortest round-trip texts JavaScript writes exactly, and
        // gives infinity's range error for 1e400, which JSON.parse reads as Infinity.
        double number = 0.0;
        // The grammar is checked above because from_chars is laxer and would take "inf" or ".5".
        // It must also stop exactly where the scan did.
        const auto [end, error] = std::from_chars (text.data() + start, text.data() + at, number);

        if (error == std::errc::result_out_of_range)
            number = text[start] == '-' ? -HUGE_VAL : HUGE_VAL;
        else if (error != std::errc() || end != text.data() + at)
            return false;

        result = numberValue (number, whole);
        return true;
    }

    static juce::var numberValue (double number, bool writtenWhole)
    {
        // The size is tested before the cast because converting a double outside the range of
        // int64 is undefined. Infinity leaves here too and stays a double.
        if (! writtenWhole || std::abs (number) > maxSafeInteger)
            return number;

        const auto integer = (juce::int64) number;

        // 5 becomes an int, but 4294967295 is above 2147483647 and stays an int64. appendValue
        // writes both alike.
        if (integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max())
            return (int) integer;

        return integer;
    }
};

void appendQuoted (juce::MemoryOutputStream& out, const juce::String& string)
{
    out << '"';
    const auto* bytes = string.toRawUTF8();
    const auto size = string.getNumBytesAsUTF8();
    size_t plainFrom = 0;

    // Byte by byte over the UTF-8: every byte of a character beyond ASCII is 0x80 or
    // more, so only quotes, backslashes and control characters need escapes, and the
    // runs between them are copied whole.
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = (unsigned char) bytes[i];

        if (c >= 0x20 && c != '"' && c != '\\')
            continue;

        // For the text ab"c the quote is at i = 2: "ab" is written, plainFrom becomes 3, and the c
        // waits for the next escape or the final write.
        out.write (bytes + plainFrom, i - plainFrom);
        plainFrom = i + 1;

        switch (c)
        {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\b':
                out << "\\b";
                break;
            case '\f':
                out << "\\f";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            default:
                out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        }
    }

    // The run after the last escape. A string without escapes is written here in one piece.
    out.write (bytes + plainFrom, size - plainFrom);
    out << '"';
}

void appendIndent (juce::MemoryOutputStream& out, int depth)
{
    out << '\n';
    out.writeRepeatedByte (' ', (size_t) depth * 2);
}

// depth is the level of the value's own brackets: items are indented one level deeper, and the
// closing bracket returns to depth. The caller has already placed the value, so nothing is
// indented in front of it here.
void appendValue (juce::MemoryOutputStream& out, const juce::var& value, int depth)
{
    if (value.isBool())
    {
        out << (static_cast<bool> (value) ? "true" : "false");
        return;
    }

    if (value.isInt() || value.isInt64())
    {
        out << juce::String (static_cast<juce::int64> (value));
        return;
    }

    if (value.isDouble())
    {
        out << LibraryJson::numberText (static_cast<double> (value));
        return;
    }

    if (value.isString())
    {
        appendQuoted (out, value.toString());
        return;
    }

    if (const auto* items = value.getArray())
    {
        // Without this an empty list would be spread over two lines, where JSON.stringify writes
        // "[]" even when it indents.
        if (items->isEmpty())
        {
            out << "[]";
            return;
        }

        out << "[";

        for (int i = 0; i < items->size(); ++i)
        {
            out << (i == 0 ? "" : ",");
            appendIndent (out, depth + 1);
            appendValue (out, items->getReference (i), depth + 1);
        }

        appendIndent (out, depth);
        out << "]";
        return;
    }

    if (auto* object = value.getDynamicObject())
    {
        const auto& members = object->getProperties();

        if (members.isEmpty())
        {
            out << "{}";
            return;
        }

        out << "{";

        for (int i = 0; i < members.size(); ++i)
        {
            out << (i == 0 ? "" : ",");
            appendIndent (out, depth + 1);
            appendQuoted (out, members.getName (i).toString());
            out << ": ";
            appendValue (out, *members.getVarPointerAt (i), depth + 1);
        }

        appendIndent (out, depth);
        out << "}";
        return;
    }

    // Void and undefined values land here, as does a var with no JSON form, such as a method.
    out << "null";
}
} // namespace

namespace
{
bool parseText (const juce::String& text, juce::var& result, bool skimNoteLists)
{
    const auto* utf8 = text.toRawUTF8();
    // The view points into the string's own storage, which text keeps alive for the whole read.
    // The byte count leaves out the terminator.
    StrictReader reader ({ utf8, text.getNumBytesAsUTF8() }, skimNoteLists);
    // Read into a local, so that result receives a complete tree or is cleared, never a half-built
    // one.
    juce::var parsed;

    if (! reader.readDocument (parsed))
    {
        result = juce::var();
        return false;
    }

    result = std::move (parsed);
    return true;
}
} // namespace

bool LibraryJson::parse (const juce::String& text, juce::var& result) { return parseText (text, result, false); }

bool LibraryJson::parseSkimmingNoteLists (const juce::String& text, juce::var& result)
{
    return parseText (text, result, true);
}

juce::String LibraryJson::write (const juce::var& value)
{
    juce::MemoryOutputStream out;
    appendValue (out, value, 0);
    return out.toUTF8();
}

juce::String LibraryJson::numberText (double number)
{
    if (! std::isfinite (number))
        return "null";

    // Negative zero compares equal to 0.0 and loses its sign here, as it does in JavaScript.
    if (juce::exactlyEqual (number, 0.0))
        return "0";

    // The shortest digits that read back as this double, then laid out by the rules
    // of JavaScript's Number::toString: plain up to 21 digits before the point and 6
    // zeros after it, an exponent with its sign beyond.
    char buffer[64] = {};
    // The sign is left out and put back below. At most 17 digits, a point and an exponent such as
    // "e-308" are written, so 64 bytes suffice and the error can be ignored.
    const auto [end, error] =
        std::to_chars (buffer, buffer + sizeof (buffer), std::abs (number), std::chars_format::scientific);
    juce::ignoreUnused (error);
    const std::string_view scientific (buffer, (size_t) (end - buffer));
    const auto e = scientific.find ('e');
    std::string digits (scientific.substr (0, e));
    // The exponent already tells where the point belongs, so just the digits are kept: 1234.5
    // arrives as "1.2345e+03" and leaves "12345".
    digits.erase (std::remove (digits.begin(), digits.end(), '.'), digits.end());
    const auto k = (int) digits.size();
    // k counts the digits held and n those before the decimal point: 1234.5 has k = 5 and n = 3 +
    // 1 = 4. Zero or less means zeros after the point: 0.001 has n = -3 + 1 = -2.
    const auto n = std::stoi (std::string (scientific.substr (e + 1))) + 1;

    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "a" + b + c here.
    std::string text = number < 0 ? "-" : "";

    // Whole numbers. 1e20 has k = 1 and n = 21, so twenty zeros follow the 1; 1e21 has n = 22 and
    // takes the exponent form.
    if (k <= n && n <= 21)
    {
        text.append (digits);
        text.append ((size_t) (n - k), '0');
    }
    else if (0 < n && n <= 21)
    {
        // Here k is greater than n, so the point falls inside the digits: "12345" with n = 4
        // becomes "1234.5".
        text.append (digits, 0, (size_t) n);
        text.push_back ('.');
        text.append (digits, (size_t) n);
    }
    else if (-6 < n && n <= 0)
    {
        // 0.001 has n = -2 and gives "0.", two zeros and "1". 1e-6 has n = -5 and is still plain;
        // 1e-7 has n = -6 and goes on to the exponent form.
        text.append ("0.");
        text.append ((size_t) -n, '0');
        text.append (digits);
    }
    else
    {
        // One digit stands before the point, hence n - 1. For 1.5e-7 the digits "15" give "1.5",
        // then "e-" and "7"; to_string leaves out the padding zero of "e-07".
        const auto exponent = n - 1;
        text.push_back (digits[0]);

        if (k > 1)
        {
            text.push_back ('.');
            text.append (digits, 1);
        }

        text.append (exponent < 0 ? "e-" : "e+");
        text.append (std::to_string (std::abs (exponent)));
    }

    return juce::String (text);
}
