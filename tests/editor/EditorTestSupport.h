#pragma once

#include "editor/NativeFunctions.h"

#include <gtest/gtest.h>

#include <cstdlib>

/** Calls the native function registered as `name` the way the page's bridge does and
    returns the value it completed with; fails the test unless it completed exactly once. */
inline juce::var callNative (const std::vector<NativeFunctionRow>& table, const juce::String& name,
                             const juce::Array<juce::var>& arguments = {})
{
    for (const auto& row : table)
    {
        if (row.name.toString() != name)
            continue;

        int completions = 0;
        juce::var result;
        row.function (arguments,
                      [&] (juce::var value)
                      {
                          ++completions;
                          result = std::move (value);
                      });
        EXPECT_EQ (completions, 1) << name;
        return result;
    }

    ADD_FAILURE() << "no native function " << name;
    return {};
}

/** Points HOME at a fresh temporary folder while it lives, so that the user's Music
    folder, and with it the MIDI folder, lies inside that folder. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        folder.createDirectory();

        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (previousHome.has_value())
            setenv ("HOME", previousHome->c_str(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumeno-home", {}, false);

private:
    std::optional<std::string> previousHome;
};
