#pragma once

#include <JuceHeader.h>

/** Opens `folder` in the system's file manager; false when its process could not be made.
    The folder's path goes to the opener as one argument, never through a shell: the
    path comes from the user's folder settings and may hold quotes, "$" or spaces, which
    JUCE's own opener (`File::startAsProcess`) would hand to /bin/sh inside double quotes.
    Message thread. */
bool showInFileManager (const juce::File& folder);
