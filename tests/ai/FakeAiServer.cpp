/*
 * Runs a scripted server as a child process and steers it through HTTP requests to its own control
 * paths. The constructor repeats a reset request until it is answered with 200, and only then sets
 * ready; requests() and setScenario() use the same blocking control() helper. The recorded
 * requests and the chosen scenario live in the child process, which is why methods that change
 * them can be const here.
 */
#include "FakeAiServer.h"

#ifndef LUMENO_TEST_AI_PORT
#error "LUMENO_TEST_AI_PORT must be set by the test build"
#endif

namespace
{
struct ControlReply
{
    int status = 0;
    juce::String body;
};

// A postBody with text makes this a POST, an empty one a GET. Returns after the whole answer is
// read; without a connection there is no stream and the body stays empty.
ControlReply control (const juce::String& path, const juce::String& postBody = {})
{
    auto url = juce::URL (FakeAiServer::baseAddress() + path);
    if (postBody.isNotEmpty())
        url = url.withPOSTData (postBody);

    ControlReply reply;
    const auto stream = url.createInputStream (
        juce::URL::InputStreamOptions (postBody.isNotEmpty() ? juce::URL::ParameterHandling::inPostData
                                                             : juce::URL::ParameterHandling::inAddress)
            .withExtraHeaders ("Content-Type: application/json")
            .withConnectionTimeoutMs (2000)
            .withStatusCode (&reply.status));

    if (stream != nullptr)
        reply.body = stream->readEntireStreamAsString();

    return reply;
}
} // namespace

FakeAiServer::FakeAiServer()
{
    const juce::StringArray command { LUMENO_PYTHON, LUMENO_FAKE_AI_SERVER_SCRIPT, "--port",
                                      juce::String (LUMENO_TEST_AI_PORT), "--exit-with-parent" };

    // The flags are 0, so the child's output isn't captured and can't fill a pipe that nobody
    // reads. If the start fails, ready stays false.
    if (! process.start (command, 0))
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + 15000;

    // A child that has ended stops the wait at once. The deadline is checked between attempts, so
    // the last attempt may run past it.
    while (process.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        // The body "{}" is needed to make control() send a POST.
        if (control ("/__reset", "{}").status == 200)
        {
            // Still running means the answer came from this server, not from a stray one
            // that kept the port and made ours fail to bind.
            ready = process.isRunning();
            return;
        }

        juce::Thread::sleep (50);
    }
}

FakeAiServer::~FakeAiServer()
{
    // kill() doesn't wait for the end of the process, so the wait follows it, for at most 5 s.
    process.kill();
    process.waitForProcessToFinish (5000);
}

juce::String FakeAiServer::baseAddress() { return "http://127.0.0.1:" + juce::String (LUMENO_TEST_AI_PORT); }

juce::Array<FakeAiServer::Request> FakeAiServer::requests() const
{
    juce::Array<Request> result;
    const auto parsed = juce::JSON::parse (control ("/__requests").body);

    // An empty or unreadable answer has no such array, and the result is then an empty list.
    if (const auto* list = parsed["requests"].getArray())
    {
        for (const auto& item : *list)
        {
            Request request { item["method"].toString(), item["path"].toString(), item["body"].toString(), {} };

            if (const auto* headers = item["headers"].getArray())
                for (const auto& pair : *headers)
                    request.headerLines.add (pair[0].toString() + ": " + pair[1].toString());

            result.add (request);
        }
    }

    return result;
}

void FakeAiServer::setScenario (const juce::String& scenario) const
{
    // Going through an object escapes quotes in the name, and even an empty scenario gives a body
    // with text, so control() still sends a POST.
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty ("scenario", scenario);
    control ("/__scenario", juce::JSON::toString (juce::var (record.get()), true));
}

juce::StringArray FakeAiServer::ownHeaderLines (const Request& request)
{
    juce::StringArray lines;

    for (const auto& line : request.headerLines)
    {
        // "Content-Length: 12" becomes "content-length" and is dropped. Header names ignore case,
        // so only this copy is lowered; the lines kept are unchanged and in order.
        const auto name = line.upToFirstOccurrenceOf (":", false, false).toLowerCase();

        if (! juce::StringArray { "host", "user-agent", "accept", "content-length", "expect" }.contains (name))
            lines.add (line);
    }

    return lines;
}
