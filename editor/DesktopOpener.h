#pragma once

#include <JuceHeader.h>

/*
    The desktop's openers: the file manager and the default browser. Each path or
    address goes to the opener as one argument, never through a shell. JUCE's own
    opener (`File::startAsProcess`, `URL::launchInDefaultBrowser`) hands Linux's
    /bin/sh a command with the text inside double quotes, so "$(...)" or backquotes in a
    folder's name (the Music folder comes from the user's settings) or in an address ran
    as commands.
*/

/** Opens `folder` in the system's file manager; false when its process could not be
    made. Message thread. */
bool showInFileManager (const juce::File& folder);

/** Opens `address` in the system's default browser; false when its process could not
    be made. Callers decide which addresses may be opened. Message thread. */
bool openInDefaultBrowser (const juce::String& address);
