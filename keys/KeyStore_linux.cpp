#include "KeyStore.h"

#include <libsecret/secret.h>

#ifndef LUMENO_KEYCHAIN_SERVICE
#error "LUMENO_KEYCHAIN_SERVICE must be set by the build"
#endif

/*
    On Linux the keys live in the Secret Service (GNOME Keyring, KWallet), the per-user
    secret store desktops offer: one item per provider in the default collection, found
    by the attributes service = LUMENO_KEYCHAIN_SERVICE and account = provider id, so
    that `secret-tool lookup service <id> account anthropic` and the desktop's password
    manager show the same entry. Without a Secret Service every operation fails; the
    keys are never kept anywhere else.
*/

namespace
{
constexpr auto entryLabel = "Lumeno MIDI API key";

// Long enough for a user to answer the keyring's unlock prompt, short enough that a
// prompt nobody can answer does not freeze the host's message thread for good.
constexpr guint callTimeoutSeconds = 20;

SecretSchema makeSchema()
{
    // Entries are matched by the two attributes alone, not by the schema name, so
    // that items made by the system's own tools count as well.
    SecretSchema schema {};
    schema.name = LUMENO_KEYCHAIN_SERVICE;
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    schema.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
    schema.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
    return schema;
}

bool hasSessionBus()
{
    // Without a session bus GLib would start one of its own through dbus-launch. A
    // plug-in must not leave such a daemon behind in its host, and the secret store
    // reached through it would not be the user's, so no bus means no store.
    if (const auto* address = g_getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
        return true;

    const auto* runtimeFolder = g_getenv ("XDG_RUNTIME_DIR");
    return runtimeFolder != nullptr && *runtimeFolder != '\0' &&
           juce::File (juce::String::fromUTF8 (runtimeFolder)).getChildFile ("bus").exists();
}

using StartCall = std::function<void (GCancellable*, GAsyncReadyCallback, gpointer)>;

void cancelCall (GCancellable*, gpointer call) { g_cancellable_cancel (static_cast<GCancellable*> (call)); }

/*  Runs one asynchronous libsecret call to its end and returns its result (owned by
    the caller). Like libsecret's own blocking calls it iterates a main context of this
    thread's own, so it needs no GLib loop in the host and may run on several threads
    at once; unlike them it cancels the call after callTimeoutSeconds, or as soon as
    `stop` (when given) is cancelled, from any thread, before or during the call. */
GAsyncResult* runToEnd (const StartCall& start, GCancellable* stop = nullptr)
{
    auto* context = g_main_context_new();
    g_main_context_push_thread_default (context);

    auto* cancellable = g_cancellable_new();
    GAsyncResult* result = nullptr;

    // cancelCall runs at once, here, when `stop` is cancelled already; otherwise on the
    // thread that cancels `stop`, and cancelling the call's own cancellable from there
    // ends the call here as the time-out does. Disconnecting below waits for a
    // cancelCall still running, so it never meets a freed cancellable.
    const auto stopHandler =
        stop != nullptr ? g_cancellable_connect (stop, G_CALLBACK (cancelCall), cancellable, nullptr) : gulong { 0 };

    start (
        cancellable,
        [] (GObject*, GAsyncResult* finished, gpointer destination)
        { *static_cast<GAsyncResult**> (destination) = static_cast<GAsyncResult*> (g_object_ref (finished)); },
        &result);

    auto* deadline = g_timeout_source_new_seconds (callTimeoutSeconds);
    g_source_set_callback (
        deadline,
        [] (gpointer toCancel) -> gboolean
        {
            g_cancellable_cancel (static_cast<GCancellable*> (toCancel));
            return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach (deadline, context);

    // A cancelled call still finishes, promptly and with an error.
    while (result == nullptr)
        g_main_context_iteration (context, TRUE);

    g_source_destroy (deadline);
    g_source_unref (deadline);

    while (g_main_context_iteration (context, FALSE))
        ;

    if (stop != nullptr)
        g_cancellable_disconnect (stop, stopHandler);

    g_object_unref (cancellable);
    g_main_context_pop_thread_default (context);
    g_main_context_unref (context);
    return result;
}
} // namespace

struct KeyStore::Cancellation::Native
{
    GCancellable* cancellable = g_cancellable_new();
};

KeyStore::Cancellation::Cancellation() : native (std::make_unique<Native>()) {}

KeyStore::Cancellation::~Cancellation() { g_object_unref (native->cancellable); }

void KeyStore::Cancellation::cancel() { g_cancellable_cancel (native->cancellable); }

juce::String KeyStore::load (const juce::String& account, Cancellation* cancellation)
{
    auto* stop = cancellation != nullptr ? cancellation->native->cancellable : nullptr;

    if (! hasSessionBus() || (stop != nullptr && g_cancellable_is_cancelled (stop)))
        return {};

    const auto schema = makeSchema();
    auto* result = runToEnd (
        [&] (GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
        {
            secret_password_lookup (&schema, cancellable, callback, data, "service", LUMENO_KEYCHAIN_SERVICE, "account",
                                    account.toRawUTF8(), nullptr);
        },
        stop);

    GError* error = nullptr;
    auto* value = secret_password_lookup_binary_finish (result, &error);
    g_object_unref (result);
    g_clear_error (&error);

    if (value == nullptr)
        return {};

    gsize length = 0;
    const auto* bytes = secret_value_get (value, &length);
    auto key = juce::String::fromUTF8 (bytes, (int) length);
    secret_value_unref (value);
    return key;
}

bool KeyStore::save (const juce::String& account, const juce::String& key)
{
    // A store that failed to remove the old entry (no bus, or no answer within the
    // time-out) would fail the same way again: answer now rather than make the
    // caller, often the host's message thread, wait a second time.
    if (! remove (account))
        return false;

    const auto schema = makeSchema();
    auto* result = runToEnd (
        [&] (GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
        {
            secret_password_store (&schema, SECRET_COLLECTION_DEFAULT, entryLabel, key.toRawUTF8(), cancellable,
                                   callback, data, "service", LUMENO_KEYCHAIN_SERVICE, "account", account.toRawUTF8(),
                                   nullptr);
        });

    GError* error = nullptr;
    const auto stored = secret_password_store_finish (result, &error);
    g_object_unref (result);
    const auto failed = error != nullptr;
    g_clear_error (&error);
    return stored && ! failed;
}

bool KeyStore::remove (const juce::String& account)
{
    if (! hasSessionBus())
        return false;

    const auto schema = makeSchema();
    auto* result = runToEnd (
        [&] (GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
        {
            secret_password_clear (&schema, cancellable, callback, data, "service", LUMENO_KEYCHAIN_SERVICE, "account",
                                   account.toRawUTF8(), nullptr);
        });

    // Clearing answers false without an error when there was nothing to remove, which
    // leaves no entry just as well.
    GError* error = nullptr;
    secret_password_clear_finish (result, &error);
    g_object_unref (result);
    const auto failed = error != nullptr;
    g_clear_error (&error);
    return ! failed;
}
