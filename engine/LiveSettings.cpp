#include "LiveSettings.h"

#include "DocumentNumber.h"

#include <cmath>

namespace
{
/** True when the value is this very text (var's own comparison would also match a
    number whose digits spell it). */
bool isText (const juce::var& value, const char* text) { return value.isString() && value.toString() == text; }

LiveSettings::Mode modeOf (const juce::var& value)
{
    if (isText (value, "transpose"))
        return LiveSettings::Mode::transpose;

    if (isText (value, "trigger"))
        return LiveSettings::Mode::trigger;

    return LiveSettings::Mode::off;
}

/** The quantise choice in beats: "off" 0, "1/16", "bar" (four beats), and "beat" for
    "beat" and anything else, as on a fresh page. */
double quantiseBeatsOf (const juce::var& value)
{
    if (isText (value, "off"))
        return 0.0;

    if (isText (value, "1/16"))
        return 0.25;

    return isText (value, "bar") ? 4.0 : 1.0;
}

/** A whole number 1..16, else 0 (any channel). */
int channelOf (const juce::var& value)
{
    const auto channel = documentNumber (value);
    return channel >= 1.0 && channel <= 16.0 && juce::exactlyEqual (channel, std::floor (channel)) ? (int) channel : 0;
}

bool isTrue (const juce::var& value) { return value.isBool() && (bool) value; }
} // namespace

LiveSettings LiveSettings::read (const juce::var& document)
{
    const auto live = document["settings"]["live"];

    if (! live.isObject())
        return {};

    LiveSettings settings;
    settings.mode = modeOf (live["mode"]);
    settings.through = isTrue (live["through"]);
    settings.channel = channelOf (live["channel"]);
    settings.quantiseBeats = quantiseBeatsOf (live["quantise"]);
    settings.latch = isTrue (live["latch"]);
    return settings;
}
