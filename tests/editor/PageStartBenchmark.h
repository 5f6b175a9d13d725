#pragma once

#include <vector>

/** Opens `editors` editors in turn, each on a new processor whose stored document holds
    a 16-bar pattern of 256 notes, and returns, for each page that showed that pattern,
    the milliseconds from its script's start to the first paint of its main screen with
    the pattern restored, as the page's own User Timing marks read them. Test thread. */
std::vector<double> measurePageStarts (int editors);
