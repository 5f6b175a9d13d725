#pragma once

#include <JuceHeader.h>

/**
    Keeps the system web view's libraries loaded until the process ends.

    On Linux, JUCE loads WebKitGTK into the host process when the first web view starts
    and unloads it when the plug-in's JUCE shuts down, after the last instance has gone.
    WebKit starts threads of its own as it loads, and those wake up later into code that
    is no longer mapped: the host crashes seconds after the last Lumeno with an open
    editor was removed. Loading the same libraries once more, marked never to be
    unloaded, keeps them for the process's lifetime. Elsewhere the system web view is
    part of the platform and there is nothing to do.

    Message thread, before the first web view starts; later calls do nothing.
*/
#if JUCE_LINUX
void keepWebViewLibrariesLoaded();
#else
inline void keepWebViewLibrariesLoaded() {}
#endif
