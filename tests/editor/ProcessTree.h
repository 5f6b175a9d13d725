#pragma once

// Starts a program as a child of the test and watches the processes it leaves. The test
// process makes itself a subreaper, so every process the program started and left
// behind becomes the test's child when the program dies: "nothing left" means the test
// has no live child any more. Linux only.

#include <JuceHeader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

/** Makes orphaned descendants of this process its children instead of init's. */
inline bool adoptOrphans() { return prctl (PR_SET_CHILD_SUBREAPER, 1) == 0; }

/** A program started with its standard output on a pipe the test reads. */
struct StartedProgram
{
    pid_t pid = -1;
    int output = -1;
};

/** Starts the program at `path` with this process's environment and HOME set to `home`. */
inline StartedProgram startProgram (const juce::String& path, const juce::File& home)
{
    std::vector<std::string> environment { "HOME=" + home.getFullPathName().toStdString() };
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view (*variable).substr (0, 5) != "HOME=")
            environment.emplace_back (*variable);

    std::vector<std::string> texts { path.toStdString() };

    auto pointers = [] (std::vector<std::string>& strings)
    {
        std::vector<char*> result;
        for (auto& text : strings)
            result.push_back (text.data());
        result.push_back (nullptr);
        return result;
    };
    auto argv = pointers (texts);
    auto envp = pointers (environment);

    int pipeEnds[2];
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);

    StartedProgram started;
    if (posix_spawn (&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    close (pipeEnds[1]);
    started.output = pipeEnds[0];
    return started;
}

/** Reads the program's output until a line equal to `line` arrives; false when the
    output ends or time runs out first. */
inline bool waitForLine (int output, const std::string& line, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string received;

    for (;;)
    {
        if (received.find (line + "\n") != std::string::npos)
            return true;

        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now());
        pollfd readable { output, POLLIN, 0 };

        if (left.count() <= 0 || poll (&readable, 1, (int) left.count()) <= 0)
            return false;

        char bytes[256];
        const auto count = read (output, bytes, sizeof (bytes));

        if (count <= 0)
            return false;

        received.append (bytes, (size_t) count);
    }
}

/** Calls `condition` every 20 ms until it holds or time runs out. */
template <typename Condition>
bool pollUntil (std::chrono::milliseconds timeout, Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + timeout;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

/** Waits for the child `pid` to end and gives its wait status, or nothing in time. */
inline std::optional<int> waitForExit (pid_t pid, std::chrono::milliseconds timeout)
{
    int status = 0;

    if (pollUntil (timeout, [&] { return waitpid (pid, &status, WNOHANG) == pid; }))
        return status;

    return {};
}

/** The program's command line with its arguments separated by spaces. */
inline juce::String commandLineOf (pid_t pid)
{
    juce::MemoryBlock block;
    juce::File ("/proc/" + juce::String (pid) + "/cmdline").loadFileAsData (block);
    auto* bytes = static_cast<char*> (block.getData());
    std::replace (bytes, bytes + block.getSize(), '\0', ' ');
    return block.toString().trim();
}

/** The process's name as /proc shows it. */
inline juce::String processNameOf (pid_t pid)
{
    return juce::File ("/proc/" + juce::String (pid) + "/comm").loadFileAsString().trim();
}

/** Live (not yet ended) processes whose parent is `parent`. Reaps this process's
    children that have ended. */
inline std::vector<pid_t> liveChildrenOf (pid_t parent)
{
    while (waitpid (-1, nullptr, WNOHANG) > 0)
        continue;

    std::vector<pid_t> children;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ")".
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");

        if (fields.size() > 1 && fields[1].getIntValue() == parent && fields[0] != "Z" && fields[0] != "X")
            children.push_back (entry.getFileName().getIntValue());
    }

    return children;
}

/** Waits until this process has no live child left; fails naming those left behind. */
inline void expectNothingLeft (std::chrono::milliseconds timeout)
{
    if (pollUntil (timeout, [] { return liveChildrenOf (getpid()).empty(); }))
        return;

    juce::StringArray left;
    for (const auto pid : liveChildrenOf (getpid()))
        left.add (juce::String (pid) + ": " + commandLineOf (pid));

    ADD_FAILURE() << "processes left behind:\n" << left.joinIntoString ("\n");
}

/** Kills every process this process still has as a child, and their orphans in turn,
    so that no test leaves a process running. */
inline void endLeftProcesses()
{
    pollUntil (std::chrono::seconds (10),
               []
               {
                   const auto left = liveChildrenOf (getpid());
                   for (const auto pid : left)
                       kill (pid, SIGKILL);
                   return left.empty();
               });
}
