#include "PageResources.h"

#include <BinaryData.h>

std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path)
{
    if (path != "/" && path != "/index.html")
        return std::nullopt;

    // WebKitGTK decodes whatever a resource provider serves as windows-1252, above the
    // page's own <meta charset> and a charset in the type alike, which garbles every
    // "·", "▶" and "♯" on the page. A byte-order mark is the one sign every web view
    // must put first, so the page goes out behind one.
    static constexpr std::byte utf8ByteOrderMark[] { std::byte { 0xef }, std::byte { 0xbb }, std::byte { 0xbf } };
    const auto* page = reinterpret_cast<const std::byte*> (BinaryData::index_html);

    std::vector<std::byte> bytes (std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark));
    bytes.insert (bytes.end(), page, page + BinaryData::index_htmlSize);
    return juce::WebBrowserComponent::Resource { std::move (bytes), "text/html" };
}
