// The built standalone application, ended by SIGTERM (a logout, a service manager,
// `kill`) or SIGINT (Ctrl+C), quits as when its window is closed: it saves the plug-in's
// state into its settings file and leaves no process behind. When that quit is stuck, a
// second Ctrl+C ends it at once.

#include "ProcessTree.h"

#include "engine/LumenoProcessor.h"

#include <sys/ptrace.h>

namespace
{
const juce::String idea = "kept through the quit";

// The settings file JUCE's standalone application reads and writes in `home`.
std::unique_ptr<juce::PropertiesFile> settingsIn (const juce::File& home)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (home.getChildFile (".config/Lumeno MIDI.settings"), options);
}

// The saved state of a processor whose page document holds `idea`, with one attribute
// more than the processor writes: a state the application saved itself lacks it.
juce::String seededState()
{
    LumenoProcessor processor;
    processor.setUiState (R"({"v":1,"settings":{"idea":")" + idea + R"("},"pattern":null,"midiOut":true})");

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->setAttribute ("seededByTheTest", 1);

    juce::MemoryBlock seeded;
    juce::AudioProcessor::copyXmlToBinary (*xml, seeded);
    return seeded.toBase64Encoding();
}

bool hasWebViewHelper (pid_t app)
{
    for (const auto pid : liveChildrenOf (app))
        if (commandLineOf (pid).contains ("--juce-gtkwebkitfork-child"))
            return true;

    return false;
}

/** Whether `signal`, sent to the process `pid`, still waits for one of its threads to
    take it. */
bool isPending (pid_t pid, int signal)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto mask = status.fromFirstOccurrenceOf ("ShdPnd:", false, false)
                          .upToFirstOccurrenceOf ("\n", false, false)
                          .trim()
                          .getHexValue64();
    return ((mask >> (signal - 1)) & 1) != 0;
}

/** Stops the main thread of the child `pid`, which in the standalone application is the
    message thread, as a debugger stops one thread: the others run on and take signals.
    It stays stopped until the process ends (or this one does). True when it stopped. */
bool holdMainThread (pid_t pid)
{
    if (ptrace (PTRACE_SEIZE, pid, nullptr, nullptr) != 0 || ptrace (PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0)
        return false;

    int status = 0;
    return waitpid (pid, &status, __WALL) == pid && WIFSTOPPED (status);
}

class StandaloneApp : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (adoptOrphans());
        ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    }

    void TearDown() override
    {
        endLeftProcesses();
        home.deleteRecursively();
    }

    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("lumeno-standalone", {}, false);
};

class StandaloneQuit : public StandaloneApp, public testing::WithParamInterface<int>
{
};

TEST_P (StandaloneQuit, SavesTheStateAndLeavesNoProcess)
{
    {
        const auto settings = settingsIn (home);
        settings->setValue ("filterState", seededState());
        ASSERT_TRUE (settings->save());
    }

    const auto app = startProgram (LUMENO_STANDALONE_APP, home);
    ASSERT_GT (app.pid, 0);

    // The editor starts the web view's helper after JUCE has created the application,
    // and with it the application's signal handler.
    const auto started = pollUntil (std::chrono::seconds (150), [&] { return hasWebViewHelper (app.pid); });

    kill (app.pid, GetParam());
    const auto status = waitForExit (app.pid, std::chrono::seconds (10));
    close (app.output);

    ASSERT_TRUE (started) << "the application did not start its web view";
    ASSERT_TRUE (status.has_value()) << "still running 10 s after the signal";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0)
        << (WIFSIGNALED (*status) ? "ended by signal " + std::to_string (WTERMSIG (*status)) : "exited with an error");
    expectNothingLeft (std::chrono::seconds (2));

    juce::MemoryBlock saved;
    ASSERT_TRUE (saved.fromBase64Encoding (settingsIn (home)->getValue ("filterState")));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("seededByTheTest")) << "the application did not save its state";

    LumenoProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (restored.getUiState().contains (idea)) << restored.getUiState();
}

INSTANTIATE_TEST_SUITE_P (Signals, StandaloneQuit, testing::Values (SIGTERM, SIGINT),
                          [] (const auto& signalCase) { return std::string (sigabbrev_np (signalCase.param)); });

// A quit that cannot go on because the message thread does not run (held here by the
// test; in use, any hang there) makes the first Ctrl+C do nothing visible. The second
// must end the process, as it would any program in a terminal.
TEST_F (StandaloneApp, ASecondCtrlCEndsAStuckApplication)
{
    const auto app = startProgram (LUMENO_STANDALONE_APP, home);
    ASSERT_GT (app.pid, 0);

    // As above: by then the application's own signal handler is in place.
    const auto started = pollUntil (std::chrono::seconds (150), [&] { return hasWebViewHelper (app.pid); });
    const auto held = started && holdMainThread (app.pid);

    kill (app.pid, SIGINT);
    // The second Ctrl+C comes once another thread has taken the first, not merged with it.
    const auto firstTaken = pollUntil (std::chrono::seconds (5), [&] { return ! isPending (app.pid, SIGINT); });
    kill (app.pid, SIGINT);

    const auto status = waitForExit (app.pid, std::chrono::seconds (10));
    close (app.output);

    ASSERT_TRUE (started) << "the application did not start its web view";
    ASSERT_TRUE (held) << "the test could not hold the message thread";
    ASSERT_TRUE (firstTaken) << "no thread took the first Ctrl+C";
    ASSERT_TRUE (status.has_value()) << "still running 10 s after the second Ctrl+C";
    EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == SIGINT)
        << (WIFEXITED (*status) ? "exited with " + std::to_string (WEXITSTATUS (*status)) : "ended by another signal");
    expectNothingLeft (std::chrono::seconds (10));
}
} // namespace
