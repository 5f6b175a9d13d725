// The built standalone application, ended by SIGTERM (a logout, a service manager,
// `kill`) or SIGINT (Ctrl+C), quits as when its window is closed: it saves the plug-in's
// state into its settings file and leaves no process behind.

#include "ProcessTree.h"

#include "engine/LumenoProcessor.h"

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

class StandaloneQuit : public testing::TestWithParam<int>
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
} // namespace
