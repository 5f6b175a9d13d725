#pragma once

#include <vector>

/** Opens an editor whose processor holds a stack of six layers of 256 notes over 16 bars
    in Edit mode, presses the selected layer's first note and moves the pointer 120 times,
    each time measuring in the page from the move's dispatch to the end of the roll's
    repaint, in milliseconds. A move the roll did not repaint before the next frame is
    left out. Test thread. */
std::vector<double> measureEditDrag();
