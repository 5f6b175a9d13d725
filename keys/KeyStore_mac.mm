#include "KeyStore.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

#include <atomic>

#ifndef LUMENO_KEYCHAIN_SERVICE
#error "LUMENO_KEYCHAIN_SERVICE must be set by the build"
#endif

/*
    On macOS each key is a generic-password item of the user's default keychain:
    service = LUMENO_KEYCHAIN_SERVICE, account = provider id, label "Lumeno MIDI API
    key", data = the key's UTF-8 bytes. No other attribute is set, so the system's
    defaults apply and Keychain Access shows the item under its label.
*/

namespace
{
// Every Core Foundation object made here is created (+1) and released through this.
using CFOwned = std::unique_ptr<const void, decltype (&CFRelease)>;

CFOwned own (CFTypeRef object) { return CFOwned (object, &CFRelease); }

CFOwned makeString (const juce::String& text)
{
    return own (CFStringCreateWithCString (kCFAllocatorDefault, text.toRawUTF8(), kCFStringEncodingUTF8));
}

// The attributes that identify an entry: item class, service and account. Null when
// Core Foundation could not make them (then no keychain call is made at all).
CFOwned makeEntryQuery (const juce::String& account)
{
    const auto service = makeString (LUMENO_KEYCHAIN_SERVICE);
    const auto accountText = makeString (account);

    if (service == nullptr || accountText == nullptr)
        return own (nullptr);

    auto query = own (CFDictionaryCreateMutable (kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));

    if (query == nullptr)
        return query;

    // The dictionary retains what it holds, so the strings are released with their owners.
    auto* dictionary = (CFMutableDictionaryRef) query.get();
    CFDictionarySetValue (dictionary, kSecClass, kSecClassGenericPassword);
    CFDictionarySetValue (dictionary, kSecAttrService, service.get());
    CFDictionarySetValue (dictionary, kSecAttrAccount, accountText.get());
    return query;
}
} // namespace

// A keychain read answers in moments and SecItemCopyMatching cannot be interrupted, so
// cancelling only keeps a load that has not started yet from reading at all.
struct KeyStore::Cancellation::Native
{
    std::atomic<bool> cancelled { false };
};

KeyStore::Cancellation::Cancellation() : native (std::make_unique<Native>()) {}

KeyStore::Cancellation::~Cancellation() = default;

void KeyStore::Cancellation::cancel() { native->cancelled = true; }

juce::String KeyStore::load (const juce::String& account, Cancellation* cancellation)
{
    if (cancellation != nullptr && cancellation->native->cancelled)
        return {};

    const auto query = makeEntryQuery (account);

    if (query == nullptr)
        return {};

    auto* dictionary = (CFMutableDictionaryRef) query.get();
    CFDictionarySetValue (dictionary, kSecReturnData, kCFBooleanTrue);
    CFDictionarySetValue (dictionary, kSecMatchLimit, kSecMatchLimitOne);

    CFTypeRef found = nullptr;
    const auto status = SecItemCopyMatching (dictionary, &found);

    // The matched item is ours to release whatever the status says.
    const auto owned = own (found);

    if (status != errSecSuccess || found == nullptr || CFGetTypeID (found) != CFDataGetTypeID())
        return {};

    const auto data = (CFDataRef) found;
    const auto length = CFDataGetLength (data);

    if (length <= 0)
        return {};

    return juce::String::fromUTF8 ((const char*) CFDataGetBytePtr (data), (int) length);
}

bool KeyStore::save (const juce::String& account, const juce::String& key)
{
    // An entry still there after a failed delete makes the add below fail.
    remove (account);

    const auto query = makeEntryQuery (account);
    const auto label = makeString ("Lumeno MIDI API key");
    const auto data =
        own (CFDataCreate (kCFAllocatorDefault, (const UInt8*) key.toRawUTF8(), (CFIndex) key.getNumBytesAsUTF8()));

    if (query == nullptr || label == nullptr || data == nullptr)
        return false;

    auto* dictionary = (CFMutableDictionaryRef) query.get();
    CFDictionarySetValue (dictionary, kSecAttrLabel, label.get());
    CFDictionarySetValue (dictionary, kSecValueData, data.get());
    return SecItemAdd (dictionary, nullptr) == errSecSuccess;
}

bool KeyStore::remove (const juce::String& account)
{
    const auto query = makeEntryQuery (account);

    if (query == nullptr)
        return false;

    const auto status = SecItemDelete ((CFDictionaryRef) query.get());
    return status == errSecSuccess || status == errSecItemNotFound;
}
