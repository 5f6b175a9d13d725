#pragma once

#include <cstdio>
#include <cstdlib>

/** Ends the process with `what` on stderr unless `holds`. libFuzzer sees the abort,
    prints the input that caused it and writes it to a crash file. Any thread. */
inline void requireThat (bool holds, const char* what)
{
    if (holds)
        return;

    std::fprintf (stderr, "\nProperty violated: %s\n", what);
    std::abort();
}
