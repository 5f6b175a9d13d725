#include "AiRequestJob.h"

#include "AiRequestRules.h"
#include "AiTransfer.h"

namespace
{
/** The stream juce::URL::createInputStream would open for these options, but not yet
    connected, so that another thread can cancel it while it connects or reads. */
std::unique_ptr<juce::WebInputStream> makeWebStream (const juce::URL& url, const juce::URL::InputStreamOptions& options)
{
    const auto usePost = options.getParameterHandling() == juce::URL::ParameterHandling::inPostData;
    auto stream = std::make_unique<juce::WebInputStream> (url, usePost);
    stream->withExtraHeaders (options.getExtraHeaders())
        .withConnectionTimeout (options.getConnectionTimeoutMs())
        .withCustomRequestCommand (options.getHttpRequestCmd())
        .withNumRedirectsToFollow (options.getNumRedirectsToFollow());
    return stream;
}
} // namespace

AiRequestJob::AiRequestJob (juce::String providerIdToUse, juce::String pathToUse, juce::String bodyToUse,
                            Completion completionToUse, std::shared_ptr<std::atomic<bool>> aliveFlagToUse,
                            KeySource keySourceToUse) :
    providerId (std::move (providerIdToUse)),
    path (std::move (pathToUse)),
    body (std::move (bodyToUse)),
    completion (std::move (completionToUse)),
    aliveFlag (std::move (aliveFlagToUse)),
    keySource (std::move (keySourceToUse))
{
}

AiRequestJob AiRequestJob::fromArguments (const juce::Array<juce::var>& args, Completion completionToUse,
                                          std::shared_ptr<std::atomic<bool>> aliveFlagToUse, KeySource keySourceToUse)
{
    // Array::operator[] gives a void var past the end, and a void var's text is "".
    const auto text = [&args] (int index) { return args[index].toString(); };

    return AiRequestJob (text (0), text (1), text (2), std::move (completionToUse), std::move (aliveFlagToUse),
                         std::move (keySourceToUse));
}

juce::var AiRequestJob::perform (AiTransfer* transfer) const
{
    using namespace AiRequestRules;

    // The allow-list comes first, so a request that could never be sent does not even
    // touch the key store (and cannot make it prompt the user).
    const auto* provider = findAllowedProvider (providerId, path);

    if (provider == nullptr)
        return makeResult (0, {}, notAllowedMessage);

    const auto key = keySource != nullptr
                         ? keySource (providerId, transfer != nullptr ? &transfer->keyLookup() : nullptr)
                         : juce::String();

    // A lookup stopped by the cancel finds no key, but the request was cancelled, not
    // refused for want of a key.
    if (transfer != nullptr && transfer->isCancelled())
        return makeResult (0, {}, unreachableMessage);

    if (key.isEmpty())
        return makeResult (0, {}, missingKeyMessage);

    const auto hasBody = body.isNotEmpty();
    const auto options = makeStreamOptions (hasBody, makeHeaderLines (providerId, path, key));
    auto stream = makeWebStream (makeRequestUrl (*provider, path, body), options);

    if (transfer != nullptr && ! transfer->attach (*stream))
        return makeResult (0, {}, unreachableMessage);

    const auto connected = stream->connect (nullptr) && ! stream->isError();
    const auto status = stream->getStatusCode();

    // Any status is a reply: the page reads the service's own error text from the body.
    const auto result = connected ? makeResult (status, stream->readEntireStreamAsString(), {})
                                  : makeResult (status, {}, unreachableMessage);

    if (transfer != nullptr)
        transfer->detach();

    return result;
}

void AiRequestJob::deliver (juce::var result) const
{
    // Both the editor's destructor (which clears the flag) and this check run on the
    // message thread, so a completion can never reach a web view being torn down.
    juce::MessageManager::callAsync (
        [result = std::move (result), callback = completion, alive = aliveFlag]
        {
            if (alive != nullptr && alive->load() && callback != nullptr)
                callback (result);
        });
}
