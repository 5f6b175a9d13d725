#include "IgnoreXErrors.h"

// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with C++ code.
#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
