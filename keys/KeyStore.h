#pragma once

#include <JuceHeader.h>

/**
    The user's AI API keys, one entry per provider id, kept only in the system's
    per-user secret store (the macOS keychain; the Secret Service on Linux). It holds
    no state and no cache: every call goes to the store. Any thread.
*/
struct KeyStore
{
    /** The stored key for the account, or "" when there is none or the store fails. */
    static juce::String load (const juce::String& account);

    /** Replaces the account's key; true exactly when the new entry was added. */
    static bool save (const juce::String& account, const juce::String& key);

    /** Removes the account's key; true when no entry is left. */
    static bool remove (const juce::String& account);
};
