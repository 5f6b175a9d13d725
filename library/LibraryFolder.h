#pragma once

#include <JuceHeader.h>

/** The library folder: "Library" inside the MIDI folder (the "Lumeno" folder of the
    user's Music folder, which on Linux is XDG_MUSIC_DIR of ~/.config/user-dirs.dirs
    when that folder exists). Only computed: the first save creates it. Any thread. */
juce::File getLibraryFolder();
