#pragma once

#include <JuceHeader.h>

/**
    How incoming MIDI steers playback: the document's `settings.live`. Read whole with
    the arrangement, so the audio thread sees one consistent set per arrangement.
*/
struct LiveSettings
{
    enum class Mode
    {
        off,       // input ignored, as before MIDI input existed
        transpose, // the lowest held key transposes every non-drum layer
        trigger    // layers sound only while a key is held; a key restarts the pattern
    };

    Mode mode = Mode::off;
    bool through = false;       // incoming notes also go out unchanged
    int channel = 0;            // the channel listened to, 1..16, or 0 for any
    double quantiseBeats = 1.0; // where a trigger restarts: 0 at the key's own sample, else the next multiple
    bool latch = false;         // keys keep their effect after release

    bool operator== (const LiveSettings&) const = default;

    /** True when an input note on this channel index (0..15) counts. */
    bool listensTo (int channelIndex) const noexcept { return channel == 0 || channel == channelIndex + 1; }

    /** The document's `settings.live`, each missing or unusable member at its default. */
    static LiveSettings read (const juce::var& document);
};
