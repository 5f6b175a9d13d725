#include "PageResources.h"

#include <BinaryData.h>

namespace
{
/** `text` as a JSON string literal that cannot end the script element it sits in: "<"
    becomes \u003c, which JSON reads back as "<" (outside a string, JSON has no "<"). */
std::string asEmbeddedJsonString (const juce::String& text)
{
    const auto json =
        juce::JSON::toString (juce::var (text), juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::none))
            .replace ("<", "\\u003c");
    return json.toStdString();
}

std::string pageWithStoredDocument (const juce::String& storedDocument)
{
    std::string page (BinaryData::index_html, (size_t) BinaryData::index_htmlSize);

    const std::string body = "<body>";
    const auto afterBody = page.find (body);
    const auto at = afterBody == std::string::npos ? page.size() : afterBody + body.size();

    page.insert (at, std::string ("<script type=\"application/json\" id=\"") + storedDocumentElementId + "\">" +
                         asEmbeddedJsonString (storedDocument) + "</script>");
    return page;
}
} // namespace

std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path,
                                                                        const juce::String& storedDocument)
{
    if (path != "/" && path != "/index.html")
        return std::nullopt;

    // WebKitGTK decodes whatever a resource provider serves as windows-1252, above the
    // page's own <meta charset> and a charset in the type alike, which garbles every
    // "·", "▶" and "♯" on the page. A byte-order mark is the one sign every web view
    // must put first, so the page goes out behind one.
    static constexpr std::byte utf8ByteOrderMark[] { std::byte { 0xef }, std::byte { 0xbb }, std::byte { 0xbf } };
    const auto page = pageWithStoredDocument (storedDocument);
    const auto* pageBytes = reinterpret_cast<const std::byte*> (page.data());

    std::vector<std::byte> bytes (std::begin (utf8ByteOrderMark), std::end (utf8ByteOrderMark));
    bytes.insert (bytes.end(), pageBytes, pageBytes + page.size());
    return juce::WebBrowserComponent::Resource { std::move (bytes), "text/html" };
}
