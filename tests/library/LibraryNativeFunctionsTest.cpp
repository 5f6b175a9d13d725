// The library's native functions as the page's bridge calls them, through the table
// the editor registers: arguments missing or of odd types, refused ids, and the members
// of every result. The list answers later, on the message thread, only while its page lives.
#include "LibraryTestSupport.h"

#include "OnMessageThread.h"
#include "editor/EditorTestSupport.h"
#include "editor/LibraryNativeFunctions.h"
#include "editor/MidiFileHandOff.h"
#include "editor/PageSession.h"
#include "engine/LumenoProcessor.h"
#include "library/LibraryJson.h"

namespace
{
juce::String membersOf (const juce::var& result)
{
    juce::StringArray names;

    if (auto* object = result.getDynamicObject())
        for (const auto& member : object->getProperties())
            names.add (member.name.toString());

    return names.joinIntoString (",");
}

juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

class LibraryNativeFunctions : public testing::Test
{
protected:
    TemporaryLibraryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LumenoProcessor processor;
    std::unique_ptr<PageSession> page = std::make_unique<PageSession> (processor);
    std::vector<NativeFunctionRow> table = makeNativeFunctionTable (*page);

    /** Runs `steps` on a helper thread while this thread runs the message loop as the
        plug-in's would (the plug-in build has no modal loops, and a loop runs once per
        message manager); returns once `steps` has returned. */
    static void runWithMessageLoop (const std::function<void()>& steps)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        juce::Thread::launch (
            [&steps, messageManager]
            {
                steps();
                messageManager->stopDispatchLoop();
            });
        messageManager->runDispatchLoop();
    }

    /** Calls a native function on the message thread, as the web view does. Helper thread. */
    juce::var call (const juce::String& name, const juce::Array<juce::var>& arguments = {})
    {
        return onMessageThread ([&] { return callNative (table, name, arguments); });
    }

    /** What the completions of one "libraryList" call saw; written on the message thread. */
    struct Answers
    {
        std::vector<juce::var> results;
        std::atomic<int> count { 0 };
    };

    /** Calls "libraryList" of `rows` on the message thread. Helper thread. */
    static std::shared_ptr<Answers> startList (const std::vector<NativeFunctionRow>& rows)
    {
        auto answers = std::make_shared<Answers>();
        onMessageThread (
            [&]
            {
                for (const auto& row : rows)
                    if (row.name.toString() == "libraryList")
                        row.function ({},
                                      [answers] (juce::var result)
                                      {
                                          answers->results.push_back (std::move (result));
                                          ++answers->count;
                                      });
                return 0;
            });
        return answers;
    }

    /** Waits until the list has answered, for at most 30 s, so that a list that never
        answers fails the test instead of hanging it. Helper thread. */
    static void waitForAnswer (const std::shared_ptr<Answers>& answers)
    {
        for (int waited = 0; answers->count == 0 && waited < 30000; waited += 2)
            juce::Thread::sleep (2);
    }

    /** The one answer of a list; void (failing the test) without one. Helper thread. */
    juce::var list()
    {
        const auto answers = startList (table);
        waitForAnswer (answers);
        EXPECT_EQ (answers->count, 1);
        return answers->count == 1 ? answers->results.front() : juce::var();
    }
};

TEST_F (LibraryNativeFunctions, SaveListReadUpdateAndDeleteThroughTheTable)
{
    runWithMessageLoop (
        [&]
        {
            const auto item = patternItemText ("Acid A minor");
            const auto saved = call ("librarySave", { item, base64Of (midiBytesFor ("acid")), "Acid A minor" });
            EXPECT_EQ (membersOf (saved), "id,error");
            EXPECT_EQ (saved["id"].toString(), "Acid A minor") << saved["error"].toString();
            EXPECT_EQ (saved["error"], juce::var (""));

            const auto listed = list();
            EXPECT_EQ (membersOf (listed), "folder,entries,error");
            EXPECT_EQ (listed["folder"], juce::var (home.library.getFullPathName()));
            EXPECT_EQ (listed["error"], juce::var (""));
            ASSERT_EQ (listed["entries"].size(), 1);
            EXPECT_EQ (membersOf (listed["entries"][0]),
                       "id,state,kind,name,part,root,scale,bars,bpm,tags,rating,savedAt");
            EXPECT_EQ (
                LibraryJson::write (listed["entries"][0]),
                "{\n  \"id\": \"Acid A minor\",\n  \"state\": \"ok\",\n  \"kind\": \"pattern\",\n  \"name\": \"Acid A "
                "minor\",\n  \"part\": \"lead\",\n  \"root\": 9,\n  \"scale\": \"minor\",\n  \"bars\": 4,\n  \"bpm\": "
                "142,\n  \"tags\": [],\n  \"rating\": 0,\n  \"savedAt\": \"2026-12-18T10:00:00.000Z\"\n}");

            const auto read = call ("libraryRead", { "Acid A minor" });
            EXPECT_EQ (membersOf (read), "item,midi,error");
            EXPECT_EQ (read["item"], juce::var (item));
            EXPECT_EQ (fromBase64 (read["midi"]), midiBytesFor ("acid"));
            EXPECT_EQ (read["error"], juce::var (""));

            const auto updated =
                call ("libraryUpdate", { juce::var ("Acid A minor"), juce::JSON::parse ("{\"rating\": 4}") });
            EXPECT_EQ (membersOf (updated), "error");
            EXPECT_EQ (updated["error"], juce::var (""));
            const auto afterUpdate = list()["entries"];
            ASSERT_EQ (afterUpdate.size(), 1);
            EXPECT_EQ (afterUpdate[0]["rating"], juce::var (4));

            const auto deleted = call ("libraryDelete", { "Acid A minor" });
            EXPECT_EQ (membersOf (deleted), "error");
            EXPECT_EQ (deleted["error"], juce::var (""));
            EXPECT_EQ (list()["entries"].size(), 0);
        });
}

TEST_F (LibraryNativeFunctions, MissingOrOddArgumentsAreAnsweredWithErrorsNeverExceptions)
{
    runWithMessageLoop (
        [&]
        {
            const auto noArguments = call ("librarySave");
            EXPECT_EQ (membersOf (noArguments), "id,error");
            EXPECT_EQ (noArguments["error"], juce::var ("That is not a library item, so nothing was saved."));
            EXPECT_EQ (call ("librarySave", { patternItemText ("x") })["error"],
                       juce::var ("There is no MIDI to save, so nothing was saved."));
            EXPECT_EQ (call ("librarySave", { patternItemText ("x"), 42, juce::var() })["error"],
                       juce::var ("There is no MIDI to save, so nothing was saved."));
            EXPECT_EQ (
                call ("librarySave", { juce::JSON::parse ("{\"format\": 1}"), base64Of (midiBytesFor ("x")) })["error"],
                juce::var ("That is not a library item, so nothing was saved."));

            const auto refused = juce::var (LibraryStore::refusedIdError);
            EXPECT_EQ (call ("libraryRead")["error"], refused);
            EXPECT_EQ (call ("libraryRead", { juce::var (juce::Array<juce::var> { "../x" }) })["error"], refused);
            EXPECT_EQ (call ("libraryRead", { 42 })["error"], refused);
            EXPECT_EQ (call ("libraryUpdate")["error"], refused);
            EXPECT_EQ (call ("libraryUpdate", { "Nothing", "not an object" })["error"],
                       juce::var ("That item is no longer in the library."));
            EXPECT_EQ (call ("libraryDelete", { "../../x" })["error"], refused);
            EXPECT_EQ (call ("libraryDrag", { "/etc/passwd" }), juce::var (false));
            EXPECT_EQ (call ("libraryDrag"), juce::var (false));

            // Without a web view there is nothing to drag from, even for an item that exists.
            ASSERT_EQ (call ("librarySave", { patternItemText ("x"), base64Of (midiBytesFor ("x")), "x" })["id"],
                       juce::var ("x"));
            EXPECT_EQ (call ("libraryDrag", { "x" }), juce::var (false));
            EXPECT_FALSE (home.folder.getChildFile ("Songs/Lumeno/x.mid").exists());
        });
}

TEST_F (LibraryNativeFunctions, AListOfAFolderNotYetMadeIsEmpty)
{
    runWithMessageLoop (
        [&]
        {
            const auto listed = list();
            EXPECT_EQ (listed["entries"].size(), 0);
            EXPECT_EQ (listed["error"], juce::var (""));
            EXPECT_FALSE (home.library.exists());
        });
}

TEST_F (LibraryNativeFunctions, AListIsNotAnsweredOnceItsPageIsGone)
{
    runWithMessageLoop (
        [&]
        {
            ASSERT_EQ (call ("librarySave", { patternItemText ("x"), base64Of (midiBytesFor ("x")), "x" })["error"],
                       juce::var (""));

            // The page goes in the same message-thread call that asked, so the answer can
            // only arrive after it has gone.
            auto answered = std::make_shared<std::atomic<int>> (0);
            onMessageThread (
                [this, answered]
                {
                    for (const auto& row : table)
                        if (row.name.toString() == "libraryList")
                            row.function ({}, [answered] (juce::var) { ++*answered; });

                    page.reset();
                    return 0;
                });

            // Once the list's thread has ended, its answer, had it been sent, waits in the
            // message queue ahead of anything posted now.
            EXPECT_TRUE (finishLibraryLists (30000));
            onMessageThread ([] { return 0; });

            EXPECT_EQ (answered->load(), 0);
        });
}
} // namespace
