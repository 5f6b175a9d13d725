#pragma once

#include <JuceHeader.h>

/**
    tests/fake_ai_server.py, run as a child process on the loopback port that the test
    build's provider table points at (LUMENO_TEST_AI_PORT), for as long as this object
    lives. The script ends by itself if the test program dies.

    Talks to the server's control endpoints with plain JUCE requests. Any one thread.
*/
class FakeAiServer
{
public:
    /** One request as the server saw it. */
    struct Request
    {
        juce::String method, path, body;
        juce::StringArray headerLines; // "Name: value", in the order received
    };

    /** Starts the server and waits until it answers, up to 15 s; see isReady(). */
    FakeAiServer();

    /** Stops the server and waits for it to end, which frees the port. */
    ~FakeAiServer();

    /** True once the server answered its control endpoint. */
    bool isReady() const { return ready; }

    /** "http://127.0.0.1:PORT": where the test build's providers send requests. */
    static juce::String baseAddress();

    /** The provider requests received so far, oldest first. */
    juce::Array<Request> requests() const;

    /** Picks the canned reply for later requests whose body names no scenario
        (see the script's header); "" goes back to plain success replies. */
    void setScenario (const juce::String& scenario) const;

    /** The header lines a client chose itself: all but those curl adds on its own
        (Host, User-Agent, Accept) and the body framing (Content-Length, Expect). */
    static juce::StringArray ownHeaderLines (const Request& request);

private:
    juce::ChildProcess process;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (FakeAiServer)
};
