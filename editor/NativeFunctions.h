#pragma once

#include <JuceHeader.h>

#include <vector>

class PageSession;

/** Arguments as the page passed them, and the completion that sends a result back. */
using NativeArguments = juce::Array<juce::var>;
using NativeCompletion = juce::WebBrowserComponent::NativeFunctionCompletion;

/** A native function that works with its page's state. The table binds the page. */
using PageNativeFunction = void (*) (PageSession&, const NativeArguments&, NativeCompletion);

/** One native function the page may call, under the name it calls it by. */
struct NativeFunctionRow
{
    juce::Identifier name;
    juce::WebBrowserComponent::NativeFunction function;
};

/**
    The native functions of the page's bridge, in the order the editor registers them:
    "getUiState", "setUiState", "getHostInfo", "getLiveState", "startDrag", "saveMidi",
    "openUrl", "setApiKey", "hasApiKey", the AI request proxy's "aiRequest", and last the
    pattern library's "libraryList", "libraryRead", "librarySave", "libraryUpdate",
    "libraryDelete", "libraryReveal" and "libraryDrag" (LibraryNativeFunctions.h). Functions
    that use the page's state hold a reference to `page`; the page owns the web view
    that calls them, so none outlives it. Each
    calls its completion exactly once, reports failure only through its result, and
    never hands out an API key. Message thread.
*/
std::vector<NativeFunctionRow> makeNativeFunctionTable (PageSession& page);

/** Argument `position` (counted from 1) as the page passed it; void when it passed
    fewer arguments. Any thread. */
juce::var argumentAt (const NativeArguments& arguments, int position);

/** The table's form of a function that works with the page's state, bound to `page`. */
juce::WebBrowserComponent::NativeFunction withPage (PageSession& page, PageNativeFunction function);

/** Argument `position` (counted from 1) as text: "" when the page passed fewer
    arguments or a null, a number's decimal text for a number. Any thread. */
juce::String textArgument (const NativeArguments& arguments, int position);
