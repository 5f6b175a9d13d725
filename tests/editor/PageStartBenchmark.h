#pragma once

#include <vector>

/** Page starts in milliseconds, from the script's start to the first paint of the main
    screen, as the page's own User Timing marks read them. */
struct PageStarts
{
    /** The page itself, its stored document a 16-bar pattern of 256 notes, for each
        editor whose page showed that pattern. */
    std::vector<double> page;

    /** The same page's markup as it stood once painted, without its script, loaded as a
        document of its own in a fresh web view: from the parse of its head to the
        first paint. What the page adds to this is its script's own work. */
    std::vector<double> bareMarkup;
};

/** Opens `editors` editors in turn, each on a new processor whose stored document holds
    a 16-bar pattern of 256 notes, and after each a bare web view showing the markup the
    first page painted, so the two are measured side by side. Test thread. */
PageStarts measurePageStarts (int editors);
