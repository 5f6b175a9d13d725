#include "WebViewLibraries.h"

#include <dlfcn.h>
#include <initializer_list>

void keepWebViewLibrariesLoaded()
{
    static bool done = false;

    if (done)
        return;

    done = true;

    // The names JUCE's Linux web view opens, newest WebKit first; what is missing is
    // skipped, and the handles are deliberately never closed.
    for (const auto* name :
         { "libwebkit2gtk-4.1.so", "libjavascriptcoregtk-4.1.so", "libsoup-3.0.so", "libwebkit2gtk-4.0.so",
           "libjavascriptcoregtk-4.0.so", "libsoup-2.4.so", "libgtk-3.so", "libglib-2.0.so" })
        dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
