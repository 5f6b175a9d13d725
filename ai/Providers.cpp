#include "Providers.h"

#ifndef LUMENO_ANTHROPIC_BASE_ADDRESS
#error "LUMENO_ANTHROPIC_BASE_ADDRESS must be set by the build"
#endif
#ifndef LUMENO_OPENAI_BASE_ADDRESS
#error "LUMENO_OPENAI_BASE_ADDRESS must be set by the build"
#endif

namespace
{
struct ProviderTable
{
    Provider anthropic { LUMENO_ANTHROPIC_BASE_ADDRESS, { "/v1/messages", "/v1/models?limit=100" } };
    Provider openai { LUMENO_OPENAI_BASE_ADDRESS, { "/v1/chat/completions", "/v1/models" } };
};

const ProviderTable& providerTable()
{
    // A function-local static is built exactly once even when the message thread and
    // request threads ask at the same moment.
    static const ProviderTable table;
    return table;
}
} // namespace

const Provider* findProvider (const juce::String& providerId)
{
    const auto& table = providerTable();

    if (providerId == "anthropic")
        return &table.anthropic;

    if (providerId == "openai")
        return &table.openai;

    return nullptr;
}
