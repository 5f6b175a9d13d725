#include "PageResources.h"

#include <BinaryData.h>

std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path)
{
    if (path != "/" && path != "/index.html")
        return std::nullopt;

    const auto* page = reinterpret_cast<const std::byte*> (BinaryData::index_html);
    return juce::WebBrowserComponent::Resource { { page, page + BinaryData::index_htmlSize }, "text/html" };
}
