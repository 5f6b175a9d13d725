/*
 * Decides whether a page's request may go out, then builds its headers, address, stream options
 * and result record, keeping no state between calls. AiRequestJob::perform asks
 * findAllowedProvider first and reads the key only when that returns a provider, whose record then
 * supplies the base address. makeResult also serves perform's early exits, with status 0 and an
 * error text.
 */
#include "AiRequestRules.h"

namespace AiRequestRules
{
const Provider* findAllowedProvider (const juce::String& providerId, const juce::String& path)
{
    const auto* provider = findProvider (providerId);

    if (provider == nullptr)
        return nullptr;

    // StringArray::contains with its default case sensitivity compares whole texts
    // exactly, so "/v1/models" never matches "/v1/models?limit=100" nor "/V1/models".
    return provider->allowedPaths.contains (path) ? provider : nullptr;
}

juce::String makeHeaderLines (const juce::String& providerId, const juce::String& path, const juce::String& key)
{
    juce::StringArray lines { "Content-Type: application/json" };

    // An id matching neither branch gets the Content-Type line alone, so the key is left out.
    if (providerId == "anthropic")
    {
        lines.add ("x-api-key: " + key);
        lines.add ("anthropic-version: 2023-06-01");

        if (path == "/v1/messages")
            lines.add ("anthropic-beta: server-side-fallback-2026-07-01");
    }
    else if (providerId == "openai")
    {
        lines.add ("Authorization: Bearer " + key);
    }

    return lines.joinIntoString ("\r\n");
}

juce::URL makeRequestUrl (const Provider& provider, const juce::String& path, const juce::String& body)
{
    const auto address = juce::URL::createWithoutParsing (provider.baseAddress + path);
    // This test must agree with makeStreamOptions' hasBody: perform derives both from the same
    // body, so POST data and the POST command go together.
    return body.isEmpty() ? address : address.withPOSTData (body);
}

juce::URL::InputStreamOptions makeStreamOptions (bool hasBody, const juce::String& headerLines)
{
    using Handling = juce::URL::ParameterHandling;

    return juce::URL::InputStreamOptions (hasBody ? Handling::inPostData : Handling::inAddress)
        .withExtraHeaders (headerLines)
        .withConnectionTimeoutMs (connectionTimeoutMs)
        .withHttpRequestCmd (hasBody ? "POST" : "GET")
        .withNumRedirectsToFollow (0);
}

juce::var makeResult (int status, const juce::String& body, const juce::String& error)
{
    // The returned var takes its own reference, so the object outlives this Ptr.
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty ("status", status);
    record->setProperty ("body", body);
    record->setProperty ("error", error);
    return juce::var (record.get());
}
} // namespace AiRequestRules
