#pragma once

#include <JuceHeader.h>

#include <memory>

/**
    The user's AI API keys, one entry per provider id, kept only in the system's
    per-user secret store (the macOS keychain; the Secret Service on Linux). It holds
    no state and no cache: every call goes to the store. Any thread.
*/
struct KeyStore
{
    /**
        Lets another thread stop a load that waits for the store, so that a request
        thread reading a key can be ended in time (the Secret Service may take up to
        20 s to answer, or to give up on an unlock prompt). Cancelling is final: a load
        given an already cancelled handle returns "" without waiting, which closes the
        race with a cancel that comes before the load starts.

        On macOS a keychain read is short and cannot be interrupted, so there only a
        load that has not started yet is stopped.
    */
    class Cancellation
    {
    public:
        Cancellation();
        ~Cancellation();

        /** Stops the load using this handle, if one is waiting, and every later one.
            Any thread. */
        void cancel();

    private:
        friend struct KeyStore;
        struct Native;
        std::unique_ptr<Native> native;

        JUCE_DECLARE_NON_COPYABLE (Cancellation)
    };

    /** The stored key for the account, or "" when there is none, the store fails or
        `cancellation` (when given) is cancelled before the store answers. */
    static juce::String load (const juce::String& account, Cancellation* cancellation = nullptr);

    /** Replaces the account's key; true exactly when the new entry was added. */
    static bool save (const juce::String& account, const juce::String& key);

    /** Removes the account's key; true when no entry is left. */
    static bool remove (const juce::String& account);
};
