/*
 * Linux's /proc, read as text, tells which processes this one has started and which libraries it
 * has mapped. The counting function filters the list of children that the parsing function builds,
 * and nothing is kept between calls, so an answer describes just the moment of asking.
 */
#include "ProcessInspection.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr auto spareHelperName = "web-view-spare";
} // namespace

std::vector<ChildProcess> childProcesses()
{
    const auto self = (long) getpid();
    std::vector<ChildProcess> children;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        // /proc/<pid>/stat reads "pid (name) state ppid ...", and the name may hold
        // spaces or parentheses, so the fields are counted from the last ')'.
        std::ifstream file (entry.path() / "stat");
        std::string stat;
        // Entries such as /proc/meminfo have no stat file inside, and a process may end after it
        // was listed; both are passed over.
        if (! std::getline (file, stat))
            continue;

        const auto nameStart = stat.find ('(');
        const auto nameEnd = stat.rfind (')');
        if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart)
            continue;

        char state = 0;
        long parent = 0;
        // The state is read just to reach the parent's id, so an ended child not yet reaped counts
        // too. The name is turned into a number only after the parent matches, which keeps "self"
        // away from stoi: its parent is this process's parent.
        if (std::sscanf (stat.c_str() + nameEnd + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            children.push_back (
                { std::stoi (entry.path().filename().string()), stat.substr (nameStart + 1, nameEnd - nameStart - 1) });
    }

    return children;
}

int countChildProcesses()
{
    const auto children = childProcesses();
    return (int) std::count_if (children.begin(), children.end(),
                                [] (const auto& child) { return ! child.isSpareHelper(); });
}

bool ChildProcess::isSpareHelper() const { return name == spareHelperName; }

bool mapsLibrary (const char* name)
{
    // Each line of /proc/self/maps ends with the mapped file's path, if any.
    std::ifstream maps ("/proc/self/maps");
    // With the slash, "libfoo" matches /usr/lib/libfoo.so.1 but not /usr/lib/mylibfoo.so.
    std::string prefix ("/");
    prefix += name;

    for (std::string line; std::getline (maps, line);)
        if (line.find (prefix) != std::string::npos)
            return true;

    return false;
}
