// The AI proxy's checks with any page input: the "aiRequest" arguments as the page
// may pass them, a key of any text and a reply of any text. Only the four allowed
// provider/path pairs may pass, and a refused request never reads the key; an allowed
// one goes exactly to base address + path with exactly the header lines of its
// provider, which stay one line each whenever the key holds no line break; the result
// record reaches the page through JSON unchanged. No request is ever sent: the job
// runs only with a key source that has no key.
#include "FuzzEntryPoints.h"
#include "FuzzChecks.h"
#include "FuzzText.h"
#include "KnownJuceFaults.h"
#include "ai/AiRequestJob.h"
#include "ai/AiRequestRules.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
struct AllowedRequest
{
    const char* providerId;
    const char* path;
};

// The fuzzer's own copy of the allow-list, so the check does not trust the code it checks.
const AllowedRequest allowedRequests[] = { { "anthropic", "/v1/messages" },
                                           { "anthropic", "/v1/models?limit=100" },
                                           { "openai", "/v1/chat/completions" },
                                           { "openai", "/v1/models" } };

const char* const nearProviderIds[] = { "anthropic", "openai", "Anthropic", "OPENAI", "google", "" };
const char* const nearPaths[] = {
    "/v1/messages",        "/v1/models?limit=100", "/v1/chat/completions",     "/v1/models",
    "/v1/models?limit=10", "/v1/messages/",        "//evil.example/v1/models", "@evil.example/v1/messages"
};

bool isAllowed (const juce::String& providerId, const juce::String& path)
{
    for (const auto& allowed : allowedRequests)
        if (providerId == allowed.providerId && path == allowed.path)
            return true;

    return false;
}

/** One of the known texts, edited a little now and then, or any text. */
juce::String nearText (FuzzedDataProvider& input, const char* const* known, size_t knownCount)
{
    if (input.ConsumeIntegralInRange (0, 5) == 0)
        return textFromBytes (input.ConsumeRandomLengthString (64));

    auto text = juce::String (known[input.ConsumeIntegralInRange<size_t> (0, knownCount - 1)]);

    for (auto edits = input.ConsumeIntegralInRange (0, 2); edits > 0; --edits)
    {
        const auto at = input.ConsumeIntegralInRange (0, text.length());
        const auto character = juce::String::charToString ((juce::juce_wchar) input.ConsumeIntegralInRange (1, 0x3ff));

        switch (input.ConsumeIntegralInRange (0, 2))
        {
            case 0:
                text = text.replaceSection (at, 1, character);
                break;
            case 1:
                text = text.replaceSection (at, 0, character);
                break;
            default:
                text = text.replaceSection (at, 1, {});
                break;
        }
    }

    return text;
}

/** An argument as the page may pass it: mostly a text, sometimes another value or none. */
juce::var argumentFrom (FuzzedDataProvider& input, const juce::String& text)
{
    switch (input.ConsumeIntegralInRange (0, 15))
    {
        case 0:
            return {};
        case 1:
            return input.ConsumeIntegral<int>();
        case 2:
            return input.ConsumeBool();
        case 3:
            return juce::Array<juce::var> { text };
        default:
            return text;
    }
}

juce::String expectedHeaderLines (const juce::String& providerId, const juce::String& path, const juce::String& key)
{
    juce::StringArray lines { "Content-Type: application/json" };

    if (providerId == "anthropic")
        lines.addArray ({ "x-api-key: " + key, "anthropic-version: 2023-06-01" });

    if (providerId == "anthropic" && path == "/v1/messages")
        lines.add ("anthropic-beta: server-side-fallback-2026-07-01");

    if (providerId == "openai")
        lines.add ("Authorization: Bearer " + key);

    return lines.joinIntoString ("\r\n");
}

void checkHeaderLines (const juce::String& providerId, const juce::String& path, const juce::String& key)
{
    const auto lines = AiRequestRules::makeHeaderLines (providerId, path, key);
    requireThat (lines == expectedHeaderLines (providerId, path, key), "header lines are exactly the provider's");

    if (key.containsAnyOf ("\r\n"))
        return;

    // An empty line would end the headers, and a lone CR or LF would start one.
    requireThat (! lines.replace ("\r\n", {}).containsAnyOf ("\r\n") && ! lines.contains ("\r\n\r\n") &&
                     ! lines.startsWith ("\r\n") && ! lines.endsWith ("\r\n"),
                 "with a key of one line, the lines are split by CR LF only, and none is empty");
}

void checkAllowedRequest (const Provider& provider, const juce::String& path, const juce::String& body)
{
    const auto url = AiRequestRules::makeRequestUrl (provider, path, body);
    requireThat (url.toString (true) == provider.baseAddress + path, "a request goes to base address + path");
    requireThat (url.getDomain() == juce::URL (provider.baseAddress).getDomain(), "a request goes to the base's host");
    requireThat (url.getParameterNames().isEmpty(), "no query is parsed out of the path");
    requireThat (sameBytes (url.getPostDataAsMemoryBlock(), { body.toRawUTF8(), body.getNumBytesAsUTF8() }),
                 "the body goes as its UTF-8 bytes");

    const auto hasBody = body.isNotEmpty();
    const auto options = AiRequestRules::makeStreamOptions (hasBody, "A: 1");
    requireThat (options.getHttpRequestCmd() == (hasBody ? "POST" : "GET") && options.getNumRedirectsToFollow() == 0 &&
                     options.getExtraHeaders() == "A: 1",
                 "a request with a body is a POST, one without a GET, and no redirect is followed");
}

/** The job as the native function makes it, with a key source that has no key. */
void checkJob (const juce::Array<juce::var>& arguments, bool allowed, const juce::String& providerId)
{
    juce::StringArray keyReads;
    const auto job = AiRequestJob::fromArguments (arguments, nullptr, nullptr,
                                                  [&keyReads] (const juce::String& id, KeyStore::Cancellation*)
                                                  {
                                                      keyReads.add (id);
                                                      return juce::String();
                                                  });
    const auto result = job.perform();

    requireThat ((int) result["status"] == 0 && result["body"].toString().isEmpty(), "a request not sent has no reply");
    requireThat (result["error"].toString() ==
                     (allowed ? AiRequestRules::missingKeyMessage : AiRequestRules::notAllowedMessage),
                 "an allowed request wants a key, any other is refused");
    requireThat (keyReads == (allowed ? juce::StringArray (providerId) : juce::StringArray()),
                 "only an allowed request reads the key, once, for its provider");
}

void checkResultRecord (int status, const juce::String& body, const juce::String& error)
{
    const auto record = AiRequestRules::makeResult (status, body, error);
    const auto* object = record.getDynamicObject();
    requireThat (object != nullptr && object->getProperties().size() == 3 &&
                     object->getProperties().getName (0) == juce::Identifier ("status") &&
                     object->getProperties().getName (1) == juce::Identifier ("body") &&
                     object->getProperties().getName (2) == juce::Identifier ("error"),
                 "a result record is status, body and error, in that order");

    const auto received = juce::JSON::parse (juce::JSON::toString (record, true));
    requireThat ((int) received["status"] == status && received["body"].toString() == body &&
                     received["error"].toString() == error,
                 "a result record reaches the page through JSON unchanged");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    const auto providerText = nearText (input, nearProviderIds, std::size (nearProviderIds));
    const auto pathText = nearText (input, nearPaths, std::size (nearPaths));
    const auto bodyText = input.ConsumeBool() ? juce::String() : textFromBytes (input.ConsumeRandomLengthString (256));

    juce::Array<juce::var> arguments;
    for (const auto& text : { providerText, pathText, bodyText })
        if (input.ConsumeIntegralInRange (0, 15) != 0)
            arguments.add (argumentFrom (input, text));

    // The job reads every argument as text, "" when it is missing.
    const auto providerId = arguments[0].toString();
    const auto path = arguments[1].toString();
    const auto body = arguments[2].toString();
    const auto allowed = isAllowed (providerId, path);

    const auto* provider = AiRequestRules::findAllowedProvider (providerId, path);
    requireThat ((provider != nullptr) == allowed, "only the allowed provider/path pairs pass");
    requireThat (provider == nullptr || provider == findProvider (providerId), "a request passes for its own provider");

    checkJob (arguments, allowed, providerId);
    checkHeaderLines (providerId, path, textFromBytes (input.ConsumeRandomLengthString (128)));

    if (provider != nullptr)
        checkAllowedRequest (*provider, path, body);

    checkResultRecord (input.ConsumeIntegral<int>(), textFromBytes (input.ConsumeRandomLengthString (512)),
                       textFromBytes (input.ConsumeRandomLengthString (64)));
    return 0;
}
