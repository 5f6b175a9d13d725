/*
 * Derives the library folder's path from the MIDI folder's on each call.
 */
#include "LibraryFolder.h"

#include "../editor/MidiFileHandOff.h"

juce::File getLibraryFolder() { return getMidiFolder().getChildFile ("Library"); }
