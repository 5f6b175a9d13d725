#include "AiRequestJob.h"

#include "AiRequestRules.h"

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

void AiRequestJob::launch (AiRequestJob job)
{
    juce::Thread::launch ([job = std::move (job)] { job.deliver (job.perform()); });
}

juce::var AiRequestJob::perform() const
{
    using namespace AiRequestRules;

    // The allow-list comes first, so a request that could never be sent does not even
    // touch the key store (and cannot make it prompt the user).
    const auto* provider = findAllowedProvider (providerId, path);

    if (provider == nullptr)
        return makeResult (0, {}, notAllowedMessage);

    const auto key = keySource != nullptr ? keySource (providerId) : juce::String();

    if (key.isEmpty())
        return makeResult (0, {}, missingKeyMessage);

    const auto hasBody = body.isNotEmpty();
    int status = 0;

    const auto stream =
        makeRequestUrl (*provider, path, body)
            .createInputStream (makeStreamOptions (hasBody, makeHeaderLines (providerId, path, key), &status));

    // Any status is a reply: the page reads the service's own error text from the body.
    if (stream != nullptr)
        return makeResult (status, stream->readEntireStreamAsString(), {});

    return makeResult (status, {}, unreachableMessage);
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
