// The proxy's pure rules, checked without a network or a thread: which requests may
// leave, with which header lines and options, and the shape of the result record.
#include "ai/AiRequestRules.h"
#include "CompactJson.h"
#include "FakeAiServer.h"

#include <gtest/gtest.h>

namespace
{
// One provider id and path with the verdict expected for the pair. Both texts reach the rule
// unaltered, so a blank or a change of case in either makes it a different request.
struct PathCase
{
    const char* providerId;
    const char* path;
    bool allowed;
};

// The verdict belongs to the pair, not to the path: "/v1/models" is allowed for openai and refused
// for anthropic, and "/v1/models?limit=100" is the other way round. The near misses (a trailing
// slash, another query, a fragment, other case, outer blanks) hold the rule to whole,
// case-sensitive text; a prefix match or a trimming comparison would fail here.
const PathCase pathCases[] = {
    { "anthropic", "/v1/messages", true },
    { "anthropic", "/v1/models?limit=100", true },
    { "anthropic", "/v1/models", false }, // Anthropic's list is only allowed with its query
    { "anthropic", "/v1/models?limit=50", false },
    { "anthropic", "/v1/models?limit=100&after_id=x", false },
    { "anthropic", "/v1/messages/", false },
    { "anthropic", "/v1/messages?beta=true", false },
    { "anthropic", "/v1/messages#top", false },
    { "anthropic", "/V1/messages", false },
    { "anthropic", "/v1/Messages", false },
    { "anthropic", " /v1/messages", false },
    { "anthropic", "/v1/messages ", false },
    { "anthropic", "v1/messages", false },
    { "anthropic", "/v1/../v1/messages", false },
    { "anthropic", "@evil.example/v1/messages", false }, // would move the key to another host
    { "anthropic", "/v1/chat/completions", false },
    { "anthropic", "", false },
    { "openai", "/v1/chat/completions", true },
    { "openai", "/v1/models", true },
    { "openai", "/v1/models?limit=100", false },
    { "openai", "/v1/messages", false },
    { "openai", "/v1/models/", false },
    { "openai", "/v1/models?page=2", false },
    { "openai", "/v1/chat/completions/", false },
    { "openai", "/V1/MODELS", false },
    { "openai", "/v1/files", false },
    { "Anthropic", "/v1/messages", false },
    { "ANTHROPIC", "/v1/messages", false },
    { " anthropic", "/v1/messages", false },
    { "anthropic ", "/v1/messages", false },
    { "OpenAI", "/v1/chat/completions", false },
    { "openai\n", "/v1/chat/completions", false },
    { "google", "/v1/models", false },
    { "", "/v1/messages", false },
};
} // namespace

TEST (AiRequestRules, AllowsOnlyTheExactPathsOfAKnownProvider)
{
    for (const auto& c : pathCases)
    {
        // Both texts are quoted so that rows differing only by an outer blank, or by an empty id,
        // can be told apart when one fails.
        SCOPED_TRACE (juce::String (c.providerId).quoted().toStdString() + " " +
                      juce::String (c.path).quoted().toStdString());

        const auto* provider = AiRequestRules::findAllowedProvider (c.providerId, c.path);
        // A null pointer is the refusal, so the verdict is compared with whether a provider came
        // back at all.
        EXPECT_EQ (provider != nullptr, c.allowed);

        if (provider != nullptr)
        {
            // Compared by address: an allowed request must give the same table entry that
            // findProvider gives for the id, not a copy.
            EXPECT_EQ (provider, findProvider (c.providerId));
        }
    }
}

TEST (AiRequestRules, HeaderLinesFollowProviderAndPathInTheirFixedOrder)
{
    // Inserted exactly as the key store returns it, non-ASCII and all.
    const auto key = juce::String::fromUTF8 ("k-1 \xc3\xa4/+=");

    struct Case
    {
        const char* providerId;
        const char* path;
        juce::StringArray expected;
    };

    // The key goes into x-api-key for anthropic and behind "Bearer" for openai. The anthropic-beta
    // line belongs to the messages path alone; the model list of the same provider goes without
    // it, so the lines depend on the path as well as on the id.
    const Case cases[] = {
        { "anthropic",
          "/v1/messages",
          { "Content-Type: application/json", "x-api-key: " + key, "anthropic-version: 2023-06-01",
            "anthropic-beta: server-side-fallback-2026-07-01" } },
        { "anthropic",
          "/v1/models?limit=100",
          { "Content-Type: application/json", "x-api-key: " + key, "anthropic-version: 2023-06-01" } },
        { "openai", "/v1/chat/completions", { "Content-Type: application/json", "Authorization: Bearer " + key } },
        { "openai", "/v1/models", { "Content-Type: application/json", "Authorization: Bearer " + key } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.providerId) + " " + c.path);
        // The whole text is compared, so order and spelling count. joinIntoString puts the
        // separator between items only: two lines hold one "\r\n", and a line break after the last
        // header would fail.
        EXPECT_EQ (AiRequestRules::makeHeaderLines (c.providerId, c.path, key), c.expected.joinIntoString ("\r\n"));
    }
}

TEST (AiRequestRules, RequestAddressIsBaseAndPathAsTextWithTheBodyAsPostData)
{
    const auto* anthropic = findProvider ("anthropic");
    ASSERT_NE (anthropic, nullptr);

    // An empty body stands for a request without post data. The query has to remain part of the
    // address text and not become parameters of the URL object.
    const auto list = AiRequestRules::makeRequestUrl (*anthropic, "/v1/models?limit=100", {});
    EXPECT_EQ (list.toString (true), anthropic->baseAddress + "/v1/models?limit=100");
    EXPECT_TRUE (list.getParameterNames().isEmpty()) << "a parsed query would be moved into a POST body";
    EXPECT_TRUE (list.getPostDataAsMemoryBlock().isEmpty());

    // The dash takes three bytes in UTF-8 and the umlaut two, so the body has three more bytes
    // than characters. A length counted in characters would cut off its end.
    const auto body = juce::String::fromUTF8 ("{\"model\":\"m\",\"idea\":\"dark \xe2\x80\x93 \xc3\xa4\"}");
    const auto message = AiRequestRules::makeRequestUrl (*anthropic, "/v1/messages", body);
    EXPECT_EQ (message.toString (true), anthropic->baseAddress + "/v1/messages");
    // getNumBytesAsUTF8 leaves out the terminating null, so the post data must be the bare text
    // bytes and nothing after them.
    EXPECT_EQ (message.getPostDataAsMemoryBlock(), juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));
}

TEST (AiRequestRules, StreamOptionsChooseTheMethodByBodyAndFollowNoRedirects)
{
    for (const auto hasBody : { true, false })
    {
        SCOPED_TRACE (hasBody ? "with body" : "without body");
        const auto options = AiRequestRules::makeStreamOptions (hasBody, "A: 1\r\nB: 2");

        // Parameter handling and HTTP method are checked as a pair: post data goes with POST, and
        // a request without a body keeps its parameters in the address and uses GET.
        EXPECT_EQ (options.getParameterHandling(),
                   hasBody ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress);
        EXPECT_EQ (options.getHttpRequestCmd(), hasBody ? "POST" : "GET");
        EXPECT_EQ (options.getExtraHeaders(), "A: 1\r\nB: 2");
        EXPECT_EQ (options.getConnectionTimeoutMs(), 180000);
        // With no redirects, the request and the key in its header lines aren't passed on to an
        // address that a reply names.
        EXPECT_EQ (options.getNumRedirectsToFollow(), 0);
    }
}

TEST (AiRequestRules, ResultRecordHasStatusBodyErrorInThatOrder)
{
    // Comparing the text pins the order of the members, and also that a missing error is written
    // as an empty string, not as null or left out. The quotes inside the body must come out
    // escaped, since the body is a string and not nested JSON.
    EXPECT_EQ (compactJson (AiRequestRules::makeResult (401, "{\"a\":1}", {})),
               juce::String (R"({"status":401,"body":"{\"a\":1}","error":""})"));
    EXPECT_EQ (compactJson (AiRequestRules::makeResult (0, {}, "This request isn't allowed.")),
               juce::String (R"({"status":0,"body":"","error":"This request isn't allowed."})"));
    // A 64-bit status would print the same digits, so the text comparisons above can't tell the
    // types apart.
    EXPECT_TRUE (AiRequestRules::makeResult (200, "x", {})["status"].isInt());
}

// The test programs compile their own provider table against the fake server; if the
// shipped table (https) were linked instead, every network test would talk to nothing.
TEST (AiRequestRules, TestBuildLinksTheLoopbackProviderTable)
{
    for (const auto* id : { "anthropic", "openai" })
    {
        const auto* provider = findProvider (id);
        // ASSERT ends the test here for an unknown id, because the next line reads through the
        // pointer.
        ASSERT_NE (provider, nullptr) << id;
        EXPECT_EQ (provider->baseAddress, FakeAiServer::baseAddress()) << id;
    }
}
