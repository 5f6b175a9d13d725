#pragma once

/** Installs an X error handler that ignores errors. JUCE installs one only in GUI
    applications; without one, any X error raised while a plug-in sets up its
    windowing would end a console host. */
void ignoreXErrors();
