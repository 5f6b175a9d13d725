#pragma once

#include "Providers.h"

/**
    The pure decisions of the AI request proxy: which requests may go out, what they
    carry and how a reply becomes the page's result record. Kept apart from the
    threading in AiRequestJob so each rule can be checked on its own.

    Every function here is pure and may be called from any thread.
*/
namespace AiRequestRules
{
/** The refusal for an unknown provider id or a path outside its allowed list. */
inline constexpr auto notAllowedMessage = "This request isn't allowed.";

/** The answer when the key store holds no key for an allowed request's provider. */
inline constexpr auto missingKeyMessage = "Add your API key first.";

/** The answer when no reply came back at all: network, name lookup, TLS, time-out. */
inline constexpr auto unreachableMessage = "Couldn't reach the AI service. Check your internet connection.";

/** Three minutes: a long generation may take most of that before the first byte. */
inline constexpr int connectionTimeoutMs = 180000;

/** The provider record when `providerId` is known and `path` is byte for byte one of
    its allowed paths (query text included), else nullptr. Decided without the key. */
const Provider* findAllowedProvider (const juce::String& providerId, const juce::String& path);

/** The extra request header lines for an allowed request, joined with CR LF and no line
    ending after the last: Content-Type, then x-api-key, anthropic-version and (for
    "/v1/messages" only) anthropic-beta for "anthropic", or Authorization for "openai".
    The key goes in exactly as given. The result holds the key: it must go nowhere but
    into the request. */
juce::String makeHeaderLines (const juce::String& providerId, const juce::String& path, const juce::String& key);

/** The address base + path, kept as text rather than parsed: parsing would split off
    "?limit=100" as a parameter, which JUCE moves into the body of a POST. The body is
    attached as UTF-8 POST data only when it is not empty. */
juce::URL makeRequestUrl (const Provider& provider, const juce::String& path, const juce::String& body);

/** The stream options: GET or POST by `hasBody` alone, the header lines, the connection
    time-out, and no redirects followed, so the key in the headers is never replayed to
    whatever host a Location names. */
juce::URL::InputStreamOptions makeStreamOptions (bool hasBody, const juce::String& headerLines);

/** The result record the page receives: properties status, body, error, in that order. */
juce::var makeResult (int status, const juce::String& body, const juce::String& error);
} // namespace AiRequestRules
