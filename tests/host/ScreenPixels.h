#pragma once

#include <cstdint>
#include <vector>

/** The colours (0xRRGGBB, row by row) that a rectangle of the X screen shows right now,
    whichever windows draw them; empty when the display or the area cannot be read. */
std::vector<std::uint32_t> readScreenPixels (int x, int y, int width, int height);

/** True when at least one pixel in a hundred of a rectangle of the X screen differs
    from its most common colour. A plug-in editor whose web view did not start shows
    one flat colour: its own background, or a blank web view. */
bool showsDrawnContent (int x, int y, int width, int height);
