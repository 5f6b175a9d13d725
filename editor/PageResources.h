#pragma once

#include <JuceHeader.h>

/** The id of the element in which the served page carries the stored UI-state document. */
inline constexpr auto storedDocumentElementId = "lumeno-stored-document";

/** The web view's resource provider: "/" and "/index.html" (exactly, letter case
    significant) answer a fresh copy of the embedded page, as "text/html" led by a
    UTF-8 byte-order mark; every other path answers nothing.

    The page goes out with `storedDocument` (the processor's UI-state text, "" when none)
    written into it as a JSON string in <script type="application/json"
    id="lumeno-stored-document">, right after <body>, every "<" escaped so that no
    document can end the element. The page's first render reads it there instead of
    waiting on a round trip through the bridge. Message thread. */
std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path,
                                                                        const juce::String& storedDocument);
