/*
 * Calls the page's native functions by name through the table made from a PageSession, and checks
 * both the returned value and what the call leaves in the processor or on disk. The fixture holds
 * one processor, one session on it and that session's table, so a call sees what earlier calls in
 * the same test stored, while the next test starts from new objects. A refusal comes back as the
 * value false. The transport and live-key tests run processBlock first, since getHostInfo and
 * getLiveState report what the last block left.
 */
#include "EditorTestSupport.h"
#include "editor/PageSession.h"
#include "editor/MidiFileHandOff.h"
#include "engine/LumenoProcessor.h"

namespace
{
// A play head under the test's control: the tempo and playing flag can be changed between blocks,
// while the position stays at 0.
struct SteadyPlayHead : juce::AudioPlayHead
{
    double bpm = 128.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (0.0);
        info.setIsPlaying (playing);
        return info;
    }
};

// Members are built in the order declared and destroyed in reverse, and that order matters: JUCE
// must be running before the processor exists, the session refers to the processor, and the table
// is made from the session.
class NativeFunctions : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ScopedTemporaryHome home;
    LumenoProcessor processor;
    PageSession page { processor };
    std::vector<NativeFunctionRow> table = makeNativeFunctionTable (page);

    juce::var call (const juce::String& name, const juce::Array<juce::var>& arguments = {})
    {
        return callNative (table, name, arguments);
    }

    // The expected folder is worked out here from the temporary home, apart from the code under
    // test, so a test can compare the two.
    juce::File midiFolder() const { return home.folder.getChildFile ("Music").getChildFile ("Lumeno"); }
};

TEST_F (NativeFunctions, AreRegisteredInTheTablesOrder)
{
    juce::StringArray names;
    for (const auto& row : table)
        names.add (row.name.toString());

    // One joined string checks names and order together, so a row that is added, renamed or moved
    // must be matched here.
    EXPECT_EQ (
        names.joinIntoString (","),
        "getUiState,setUiState,getHostInfo,getLiveState,startDrag,saveMidi,openUrl,setApiKey,hasApiKey,aiRequest,"
        "libraryList,libraryRead,librarySave,libraryUpdate,libraryDelete,libraryReveal,libraryDrag");
}

TEST_F (NativeFunctions, UiStateRoundTripsExactlyWithWhiteSpace)
{
    EXPECT_EQ (call ("getUiState"), juce::var (""));

    // The leading space, tab, line breaks and trailing blanks would be lost if the document were
    // trimmed or parsed and written out again.
    const juce::String document = " {\"v\":1,\n\t\"settings\":{},\"pattern\":null,\"midiOut\":false}  \n";
    EXPECT_EQ (call ("setUiState", { document }), juce::var (true));
    EXPECT_EQ (call ("getUiState"), juce::var (document));
    EXPECT_EQ (processor.getUiState(), document);
    EXPECT_FALSE (processor.isMidiOutEnabled());
}

TEST_F (NativeFunctions, SetUiStateReadsAnyArgumentAsText)
{
    EXPECT_EQ (call ("setUiState", { 42 }), juce::var (true));
    EXPECT_EQ (call ("getUiState"), juce::var ("42"));

    // Only the first argument is stored; the further ones are ignored, not refused.
    EXPECT_EQ (call ("setUiState", { "{}", "extra", 3 }), juce::var (true));
    EXPECT_EQ (call ("getUiState"), juce::var ("{}"));

    // A call without arguments still succeeds and replaces the stored "{}" with empty text.
    EXPECT_EQ (call ("setUiState"), juce::var (true));
    EXPECT_EQ (call ("getUiState"), juce::var (""));

    EXPECT_EQ (call ("setUiState", { juce::var() }), juce::var (true));
    EXPECT_EQ (processor.getUiState(), "");
}

TEST_F (NativeFunctions, AClosedPageWritesItsDocumentOnlyUntilTheHostRestoresOne)
{
    EXPECT_EQ (call ("setUiState", { "first" }), juce::var (true));

    // The save a page flushes as its editor closes still lands...
    page.pageClosed();
    EXPECT_EQ (call ("setUiState", { "flushed as the editor closed" }), juce::var (true));
    EXPECT_EQ (processor.getUiState(), "flushed as the editor closed");

    // ...but once the host has restored a document, nothing of the closed page does.
    LumenoProcessor saved;
    saved.setUiState ("restored by the host");
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The answer false tells the page that nothing was stored. Reading stays possible after the
    // close, as the getUiState call below shows.
    EXPECT_EQ (call ("setUiState", { "late save of a closed editor" }), juce::var (false));
    EXPECT_EQ (processor.getUiState(), "restored by the host");
    EXPECT_EQ (call ("getUiState"), juce::var ("restored by the host"));

    page.pageReopened();
    EXPECT_EQ (call ("setUiState", { "after reopening" }), juce::var (true));
    EXPECT_EQ (processor.getUiState(), "after reopening");

    // Each close counts the host's restores afresh.
    page.pageClosed();
    EXPECT_EQ (call ("setUiState", { "flushed at the second close" }), juce::var (true));
    EXPECT_EQ (processor.getUiState(), "flushed at the second close");
}

TEST_F (NativeFunctions, HostInfoHasItsMembersInOrder)
{
    const auto info = call ("getHostInfo", { "ignored" });
    auto* object = info.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray names;
    // A dynamic object keeps its properties in the order they were set, so the joined names also
    // check that order.
    for (const auto& property : object->getProperties())
        names.add (property.name.toString());

    EXPECT_EQ (names.joinIntoString (","), "bpm,playing,version,format,midiFolder");
    // The type is checked as well as the value: an integer 0 would compare equal to 0.0 but fail
    // here.
    EXPECT_TRUE (info["bpm"].isDouble());
    // No block has been processed yet, so the tempo is 0 and the transport counts as stopped.
    EXPECT_EQ ((double) info["bpm"], 0.0);
    EXPECT_TRUE (info["playing"].isBool());
    EXPECT_FALSE ((bool) info["playing"]);
    EXPECT_EQ (info["version"], juce::var ("1.0.0"));
    EXPECT_EQ (info["format"], juce::var ("Undefined"));
    EXPECT_EQ (info["midiFolder"], juce::var (midiFolder().getFullPathName()));

    // Only computed: the folder is neither created nor examined.
    EXPECT_FALSE (midiFolder().exists());
}

TEST_F (NativeFunctions, HostInfoFollowsTheTransportOfTheLastBlock)
{
    SteadyPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ ((double) call ("getHostInfo")["bpm"], 128.0);
    EXPECT_TRUE ((bool) call ("getHostInfo")["playing"]);

    // The new flag reaches getHostInfo through the next processBlock, which asks the play head
    // again.
    playHead.playing = false;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE ((bool) call ("getHostInfo")["playing"]);

    processor.releaseResources();
    // The processor is a fixture member and outlives the local play head, so its pointer is
    // cleared before the play head goes out of scope.
    processor.setPlayHead (nullptr);
}

TEST_F (NativeFunctions, LiveStateFollowsTheKeysOfTheLastBlock)
{
    SteadyPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);
    processor.setUiState (R"({"v":1,"settings":{"live":{"mode":"transpose","latch":true}},"midiOut":true})");

    // The document already asks for transpose, yet the mode reads "off": the live state changes
    // when a block is processed, not when the document is set.
    EXPECT_EQ (juce::JSON::toString (call ("getLiveState"), true),
               R"({"mode": "off", "transposition": 0, "held": 0, "latched": false, "sounding": false})");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 3);
    processor.processBlock (buffer, midi);
    // Key 55 gives a transposition of -5, that is 55 - 60, so middle C would leave the pattern
    // where it is. One key is held, so nothing is latched yet.
    EXPECT_EQ (juce::JSON::toString (call ("getLiveState"), true),
               R"({"mode": "transpose", "transposition": -5, "held": 1, "latched": false, "sounding": false})");

    // Cleared so that the second block brings the note-off alone and not the earlier note-on
    // again.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 55), 3);
    processor.processBlock (buffer, midi);
    // With latch on, releasing the key drops held to 0 but keeps the transposition at -5, now
    // reported as latched.
    EXPECT_EQ (juce::JSON::toString (call ("getLiveState"), true),
               R"({"mode": "transpose", "transposition": -5, "held": 0, "latched": true, "sounding": false})");

    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

// Uses no fixture, because the format must be chosen before the processor is constructed and the
// fixture would already have built one.
TEST (HostInfoFormat, NamesThePluginFormatOfTheProcessor)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    for (const auto& [type, name] : { std::pair { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
                                      std::pair { juce::AudioProcessor::wrapperType_VST3, "VST3" },
                                      std::pair { juce::AudioProcessor::wrapperType_LV2, "LV2" },
                                      std::pair { juce::AudioProcessor::wrapperType_AudioUnit, "AU" } })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        LumenoProcessor processor;
        // Set back at once, as the setting would otherwise reach processors built later;
        // HostInfoHasItsMembersInOrder expects "Undefined" from one built without a format.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        PageSession page (processor);
        EXPECT_EQ (callNative (makeNativeFunctionTable (page), "getHostInfo")["format"], juce::var (name));
    }
}

TEST_F (NativeFunctions, OpenUrlRefusesAllButSecureAddresses)
{
    for (const auto* address : { "http://example.com", "HTTPS://example.com", "file:///etc/passwd", "about:blank", "" })
        EXPECT_EQ (call ("openUrl", { address }), juce::var (false)) << address;

    EXPECT_EQ (call ("openUrl"), juce::var (false));
    EXPECT_EQ (call ("openUrl", { 443 }), juce::var (false));
}

TEST_F (NativeFunctions, StartDragWritesAndRemembersTheFileInTheMidiFolder)
{
    const auto base64 = juce::Base64::toBase64 ("MThd pattern", 12);

    // Without a web view on screen there is nothing to drag from: the answer is false,
    // but the file is written and remembered all the same.
    EXPECT_EQ (call ("startDrag", { base64, " Acid A# minor.mid " }), juce::var (false));

    // The name was cleaned on the way: the outer spaces are trimmed and the "#" is dropped, so "
    // Acid A# minor.mid " becomes "Acid A minor.mid".
    const auto file = midiFolder().getChildFile ("Acid A minor.mid");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), "MThd pattern");
    // Dating the file back to 2001 makes a later rewrite visible, since writing it again would set
    // the current year.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    // The same bytes under another name reuse the remembered file: it is not rewritten, and the
    // folder still holds one file.
    EXPECT_EQ (call ("startDrag", { base64, "Other name.mid" }), juce::var (false));
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2001);
    EXPECT_EQ (midiFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (NativeFunctions, StartDragWithoutBytesWritesNothing)
{
    EXPECT_EQ (call ("startDrag"), juce::var (false));
    EXPECT_EQ (call ("startDrag", { "", "Lead.mid" }), juce::var (false));
    // The characters after the line break are valid Base64 by themselves; the line break in front
    // is enough to have the text refused.
    EXPECT_EQ (call ("startDrag", { "\nTWFu", "Lead.mid" }), juce::var (false));
    EXPECT_FALSE (midiFolder().getChildFile ("Lead.mid").exists());
}

TEST_F (NativeFunctions, KeyFunctionsRefuseUnknownProvidersWithoutTheKeyStore)
{
    // Refused before the key store is asked, so this holds on any machine.
    for (const auto* provider : { "Anthropic", " anthropic", "anthropic ", "OPENAI", "google", "" })
    {
        EXPECT_EQ (call ("setApiKey", { provider, "sk-test" }), juce::var (false)) << provider;
        EXPECT_EQ (call ("hasApiKey", { provider }), juce::var (false)) << provider;
    }

    EXPECT_EQ (call ("setApiKey"), juce::var (false));
    EXPECT_EQ (call ("hasApiKey"), juce::var (false));
}
} // namespace
