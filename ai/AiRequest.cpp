#include "AiRequest.h"

#include "AiRequestRegistry.h"

#include "../keys/KeyStore.h"

// The only place the proxy meets the real key store; everything behind it takes the
// key source as a parameter, so tests and benchmarks never touch the user's keychain.
void startAiRequest (const juce::Array<juce::var>& args, juce::WebBrowserComponent::NativeFunctionCompletion completion,
                     std::shared_ptr<std::atomic<bool>> aliveFlag)
{
    AiRequestRegistry::instance().launch (
        AiRequestJob::fromArguments (args, std::move (completion), std::move (aliveFlag), KeyStore::load));
}
