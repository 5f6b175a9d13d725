#include "ProcessInspection.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

int countChildProcesses()
{
    const auto self = (long) getpid();
    int count = 0;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        // /proc/<pid>/stat reads "pid (name) state ppid ...", and the name may hold
        // spaces or parentheses, so the fields are counted from the last ')'.
        std::ifstream file (entry.path() / "stat");
        std::string stat;
        if (! std::getline (file, stat))
            continue;

        const auto nameEnd = stat.rfind (')');
        if (nameEnd == std::string::npos)
            continue;

        char state = 0;
        long parent = 0;
        if (std::sscanf (stat.c_str() + nameEnd + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            ++count;
    }

    return count;
}

bool mapsLibrary (const char* name)
{
    // Each line of /proc/self/maps ends with the mapped file's path, if any.
    std::ifstream maps ("/proc/self/maps");
    std::string prefix ("/");
    prefix += name;

    for (std::string line; std::getline (maps, line);)
        if (line.find (prefix) != std::string::npos)
            return true;

    return false;
}
