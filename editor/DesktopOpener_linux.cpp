#include "DesktopOpener.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Runs `xdg-open target`, the freedesktop opener that picks the user's application. */
bool openWithXdgOpen (const juce::String& target)
{
    // Everything the children use is made before the fork: between fork and exec a
    // child of a threaded host may only make async-signal-safe calls.
    const auto text = target.toStdString();
    char opener[] = "xdg-open";
    char* const arguments[] = { opener, const_cast<char*> (text.c_str()), nullptr };

    // The opener runs in a grandchild that init adopts, so the host never has to reap
    // it and no zombie is left behind; the child only forks it and ends.
    const auto child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        const auto grandchild = fork();
        if (grandchild == 0)
        {
            setsid();
            execvp (opener, arguments);
            _exit (127);
        }
        _exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

bool showInFileManager (const juce::File& folder) { return openWithXdgOpen (folder.getFullPathName()); }

bool openInDefaultBrowser (const juce::String& address) { return openWithXdgOpen (address); }
