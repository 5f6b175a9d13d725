#pragma once

/** How many processes this process has started that are still running (or not yet
    reaped): the helper processes a web view leaves behind show up here. */
int countChildProcesses();

/** True while this process maps a shared library whose file name begins with `name`. */
bool mapsLibrary (const char* name);
