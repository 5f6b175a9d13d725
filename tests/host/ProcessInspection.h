#pragma once

#include <string>
#include <vector>

/** How many processes this process has started that are still running (or not yet
    reaped): the helper processes a web view leaves behind show up here. A plug-in's
    spare helper, which goes by "web-view-spare" until an editor takes it, does not. */
int countChildProcesses();

/** A process this process started. */
struct ChildProcess
{
    int pid = 0;
    std::string name;

    /** True for the helper a plug-in starts ahead for its next editor, until an editor
        takes it over. */
    bool isSpareHelper() const;
};

/** This process's children, still running or not yet reaped. */
std::vector<ChildProcess> childProcesses();

/** True while this process maps a shared library whose file name begins with `name`. */
bool mapsLibrary (const char* name);
