/*
 * Builds JSON as plain text, so a number keeps a spelling such as 1e400 or -0 that a parsed value
 * could lose. Each function draws its choices from the one shared FuzzedDataProvider and returns a
 * finished fragment, which its caller splices in: values into notes, notes into patterns, patterns
 * into layers and the document. The order of the draws decides what an input means, so moving one
 * changes the document that a saved input makes.
 */
#include "DocumentMaker.h"

#include "FuzzText.h"

#include <cstdio>

namespace
{
// Numbers written as a page, another program or a hand-edited project could write
// them: at the edges of int and double, beyond them, and barely off a whole beat.
const char* const oddNumbers[] = { "0",
                                   "-0",
                                   "1e308",
                                   "-1e308",
                                   "1e400",
                                   "4.9e-324",
                                   "1e15",
                                   "-1e15",
                                   "1e16",
                                   "2147483647",
                                   "2147483648",
                                   "-2147483649",
                                   "1e-300",
                                   "0.99999999",
                                   "3.9999999999999996",
                                   "9007199254740993" };

juce::String doubleText (double value)
{
    // Seventeen significant digits bring a double back exactly; the longest result, such as
    // -1.7976931348623157e+308, has 24 characters and fits with its terminator.
    char text[32];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

juce::String numberText (FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange (0, 4))
    {
        case 0:
            return juce::String (input.ConsumeIntegralInRange (-200, 300));
        case 1:
            // May have 19 digits, the run at which holdsIntegerTooLongForJuceJson turns a document
            // down.
            return juce::String (input.ConsumeIntegral<juce::int64>());
        case 2:
            return doubleText (input.ConsumeFloatingPointInRange (-100.0, 200.0));
        case 3:
            return input.PickValueInArray (oddNumbers);
        default:
        {
            // printf would spell an infinity or NaN as a word, which is no JSON number; 1e999 is
            // one, though beyond a double's range.
            const auto value = input.ConsumeFloatingPoint<double>();
            return std::isfinite (value) ? doubleText (value) : juce::String ("1e999");
        }
    }
}

juce::String textValue (FuzzedDataProvider& input)
{
    // JSON::toString adds the quotes and escapes, so the surrounding document stays well-formed
    // whatever characters the bytes give.
    return juce::JSON::toString (textFromBytes (input.ConsumeRandomLengthString (16)));
}

/** A member's value: mostly a number, else anything JSON can hold. */
juce::String valueText (FuzzedDataProvider& input)
{
    // 5 to 11, seven of the twelve draws, fall through to a number.
    switch (input.ConsumeIntegralInRange (0, 11))
    {
        case 0:
            return "null";
        case 1:
            return input.ConsumeBool() ? "true" : "false";
        case 2:
            return textValue (input);
        case 3:
            return "[" + numberText (input) + "]";
        case 4:
            return "{}";
        default:
            return numberText (input);
    }
}

juce::String switchText (FuzzedDataProvider& input)
{
    return input.ConsumeIntegralInRange (0, 3) == 0 ? valueText (input) : (input.ConsumeBool() ? "true" : "false");
}

/** `"name":value`, with a comma before it unless it is the object's first member;
    now and then nothing, as a member may be missing. */
juce::String optionalMember (FuzzedDataProvider& input, const char* name, const juce::String& value, bool& first)
{
    // Leaves `first` as it was, so the comma goes by what was written: with "p" dropped, "s" still
    // opens the object without one.
    if (input.ConsumeIntegralInRange (0, 7) == 0)
        return {};

    const auto text = (first ? "" : ",") + juce::JSON::toString (name) + ":" + value;
    first = false;
    return text;
}

juce::String noteText (FuzzedDataProvider& input)
{
    // Elements that are not objects read as a note of zeros.
    if (input.ConsumeIntegralInRange (0, 15) == 0)
        return valueText (input);

    auto first = true;
    juce::String note = "{";
    // The value is drawn before optionalMember decides whether to keep it, so a dropped member
    // still uses up input.
    note << optionalMember (input, "p", valueText (input), first);
    note << optionalMember (input, "s", valueText (input), first);
    note << optionalMember (input, "d", valueText (input), first);
    note << optionalMember (input, "v", valueText (input), first);
    return note + "}";
}

juce::String patternText (FuzzedDataProvider& input)
{
    // Mostly the page's own sizes; now and then far more notes than it makes.
    const auto noteCount = input.ConsumeIntegralInRange (0, 31) == 0 ? input.ConsumeIntegralInRange (0, 3000)
                                                                     : input.ConsumeIntegralInRange (0, 40);

    juce::StringArray notes;

    // Once the input runs out, every draw gives the low end of its range, so the remaining notes
    // each become null and the loop still ends at noteCount.
    for (int i = 0; i < noteCount; ++i)
        notes.add (noteText (input));

    auto first = true;
    juce::String pattern = "{";
    pattern << optionalMember (
        input, "bars", input.ConsumeBool() ? juce::String (input.ConsumeIntegralInRange (0, 17)) : valueText (input),
        first);
    pattern << optionalMember (input, "notes", "[" + notes.joinIntoString (",") + "]", first);
    return pattern + "}";
}

juce::String stackText (FuzzedDataProvider& input)
{
    juce::StringArray layers;
    const auto layerCount = input.ConsumeIntegralInRange (0, 20);

    for (int i = 0; i < layerCount; ++i)
    {
        auto first = true;
        juce::String layer = "{";
        layer << optionalMember (input, "pattern", patternText (input), first);
        // 0 and 17 lie just outside MIDI's channels 1 to 16.
        layer << optionalMember (
            input, "channel",
            input.ConsumeBool() ? juce::String (input.ConsumeIntegralInRange (0, 17)) : valueText (input), first);
        layer << optionalMember (input, "muted", switchText (input), first);
        layer << optionalMember (input, "solo", switchText (input), first);
        layers.add (layer + "}");
    }

    return "{\"layers\":[" + layers.joinIntoString (",") + "]}";
}

juce::String settingsText (FuzzedDataProvider& input)
{
    const auto swing =
        input.ConsumeBool() ? doubleText (input.ConsumeFloatingPointInRange (0.0, 1.0)) : valueText (input);
    return "{\"swing\":" + swing + "}";
}

juce::String documentText (FuzzedDataProvider& input)
{
    // "v" is already written, so even the first optional member needs its comma.
    auto first = false;
    juce::String document = "{\"v\":1";
    document << optionalMember (input, "settings", settingsText (input), first);
    document << optionalMember (input, "pattern", patternText (input), first);
    document << optionalMember (input, "midiOut", switchText (input), first);

    // Unlike an optionalMember value, the stack is drawn only when it is kept; it can hold 20
    // layers, each with a pattern of its own.
    if (input.ConsumeIntegralInRange (0, 3) == 0)
        document << ",\"stack\":" << stackText (input);

    return document + "}";
}
} // namespace

juce::String makeDocument (FuzzedDataProvider& input)
{
    // An empty input draws 0 here and gives an empty text.
    switch (input.ConsumeIntegralInRange (0, 15))
    {
        case 0:
            return textFromBytes (input.ConsumeRandomLengthString (4096));
        case 1:
        {
            const auto document = documentText (input);
            // The cut counts characters, not bytes, and may fall anywhere from 0, which leaves
            // nothing, to the full length, which leaves the document whole.
            return document.substring (0, input.ConsumeIntegralInRange (0, document.length()));
        }
        default:
            return documentText (input);
    }
}
