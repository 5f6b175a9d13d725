// The standalone application's entry point on Linux: JUCE's own, plus a termination
// request (SIGTERM, as sent by a logout, a service manager or `kill`, or SIGINT from
// Ctrl+C in a terminal) ends the application the way closing its window does, so the
// plug-in's state is saved. Left to JUCE, SIGTERM ends the process at once, and SIGINT
// quits without saving: the state of the session is lost either way. A second Ctrl+C
// ends the process at once, for a quit that is stuck.

#include <JuceHeader.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
int quitPipe[2] { -1, -1 };

// Runs on whichever thread the signal lands on, so it does nothing but wake the message
// thread with one byte (write is async-signal-safe; errno is the interrupted code's).
void requestQuit (int)
{
    const auto savedErrno = errno;
    [[maybe_unused]] const auto written = write (quitPipe[1], "q", 1);
    errno = savedErrno;
}

// Message thread: empties the pipe and quits as the window's close button does, which
// saves the plug-in's state first.
void quitOnMessageThread (int fd)
{
    char bytes[16];

    while (read (fd, bytes, sizeof (bytes)) > 0)
        continue;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// Message thread, once the application object exists (after JUCE has installed its own
// SIGINT handler, which this replaces). Without a pipe both signals keep their actions.
//
// Only the first Ctrl+C asks to quit: the kernel puts SIGINT back to its default action
// as it enters the handler (SA_RESETHAND), so when the message thread is stuck and the
// quit never comes, a second Ctrl+C ends the process as a terminal user expects.
void quitOnTerminationRequest()
{
    if (pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitPipe[0], quitOnMessageThread);

    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);

    // SA_RESETHAND is the sign bit of the int sa_flags.
    action.sa_flags = static_cast<int> (SA_RESTART | SA_RESETHAND);
    sigaction (SIGINT, &action, nullptr);
}
} // namespace

// The handler is installed when JUCE creates the application, not earlier: the same
// executable also runs as the web view's helper process, which must keep the default
// actions, and JUCE's main turns into that helper before it creates an application.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []
    {
        auto* app = juce_CreateApplication();
        quitOnTerminationRequest();
        return app;
    };

    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
