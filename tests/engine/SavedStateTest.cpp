/*
 * Checks what the processor writes into the host's state block and how it reads such a block back.
 * Saving tests compare its bytes with blocks built by hand. Tests of refused blocks first set a
 * known document, so a refused block shows as that document surviving, while a block that is
 * accepted replaces or empties it. Texts that could keep the XML reader busy for ever are read on
 * a separate thread with a time limit. The Identity tests at the end ask a processor for the fixed
 * facts a host queries: name, MIDI abilities, buses and programs.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
juce::MemoryBlock savedState (LumenoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Builds a block by hand: four magic bytes, the length as a 32-bit integer, the text, then one
// zero byte. The length is a separate argument so that a test can store one that does not match
// the text.
juce::MemoryBlock blockWithText (const std::string& xml, int storedLength)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // writeInt puts the low byte first, so a length of 70 is stored as 46 00 00 00 in hex.
    out.writeInt (storedLength);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The stored length counts the text's bytes without the zero that follows them.
juce::MemoryBlock blockWithText (const std::string& xml) { return blockWithText (xml, (int) xml.size()); }

TEST (SavedState, AFreshProcessorSavesTheSeventyNineByteBlock)
{
    LumenoProcessor processor;
    const auto block = savedState (processor);

    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?> <Lumeno version="1.0.0" ui=""/>)";
    // 4 magic bytes + 4 length bytes + 70 bytes of text + 1 zero = 79. This must be an ASSERT
    // because the memcmp below reads eight bytes.
    ASSERT_EQ (block.getSize(), 79u);
    EXPECT_EQ (block, blockWithText (xml));
    // Literal bytes pin the magic and the byte order without relying on blockWithText.
    EXPECT_EQ (std::memcmp (block.getData(), "\x56\x43\x32\x21\x46\x00\x00\x00", 8), 0);
}

TEST (SavedState, WritesTheDocumentAsAnEscapedAttribute)
{
    LumenoProcessor processor;
    processor.setUiState (R"({"v":1})");

    const auto block = savedState (processor);
    // The text starts after the 8 header bytes, and taking 9 off the size also leaves out the
    // closing zero.
    const auto text = juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9);
    EXPECT_EQ (text, R"(<?xml version="1.0" encoding="UTF-8"?> <Lumeno version="1.0.0" ui="{&quot;v&quot;:1}"/>)");
}

TEST (SavedState, RoundTripsAwkwardTextByteForByte)
{
    // Holds the characters XML must escape, a newline and a tab, which an XML reader may turn into
    // spaces inside an attribute, and characters of two and three UTF-8 bytes.
    const auto awkward = juce::String::fromUTF8 ("{\"name\":\"A & B <x> 'q'\",\n\t\"s\":\"\xc3\xa9\xe2\x96\xb6 ^`\"}");

    LumenoProcessor source;
    source.setUiState (awkward);
    const auto block = savedState (source);

    LumenoProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getUiState(), awkward);
    // Saving again must give the same bytes, so repeated saving and loading cannot alter a project
    // little by little.
    EXPECT_EQ (savedState (restored), block);
}

TEST (SavedState, RestoringDerivesThePatternAgain)
{
    LumenoProcessor source;
    // Eight bars of four beats give the 32 beats expected below. MIDI out is switched off because
    // a document that doesn't mention it leaves it on, which would hide a lost setting.
    source.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 1, 100 }, { 64, 1, 1, 100 } }, 8, false));
    const auto block = savedState (source);

    LumenoProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getPatternSnapshot()->notes.size(), 2u);
    EXPECT_DOUBLE_EQ (restored.getPatternSnapshot()->lengthInBeats, 32.0);
    EXPECT_FALSE (restored.isMidiOutEnabled());
}

TEST (SavedState, IgnoresBlocksItCannotUse)
{
    const juce::String kept = R"({"v":1,"kept":true})";
    // Each entry fails at a different point: no text after the header, a changed first byte, a
    // length of zero or less although text follows, text that isn't XML, no text at all, and good
    // XML under a foreign root tag.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> refused {
        { "eight bytes", juce::MemoryBlock ("VC2!\x04\x00\x00\x00", 8) },
        { "wrong magic",
          []
          {
              auto b = blockWithText (R"(<Lumeno ui="x"/>)");
              static_cast<char*> (b.getData())[0] = 'X';
              return b;
          }() },
        { "zero length", blockWithText (R"(<Lumeno ui="x"/>)", 0) },
        { "negative length", blockWithText (R"(<Lumeno ui="x"/>)", -4) },
        { "not xml", blockWithText ("hello") },
        { "empty text", blockWithText ("") },
        { "other tag", blockWithText (R"(<Other ui="x"/>)") },
    };

    for (const auto& [name, block] : refused)
    {
        SCOPED_TRACE (name);
        LumenoProcessor processor;
        // A new processor with a non-empty document for each case tells "ignored" from "emptied"
        // and keeps one case from affecting the next.
        processor.setUiState (kept);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getUiState(), kept);
    }

    LumenoProcessor processor;
    processor.setUiState (kept);
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.getUiState(), kept);
}

TEST (SavedState, IgnoresABlockWhoseTextIsNotWellFormedUtf8)
{
    // The framework's UTF-8 reading runs past the end of such a text: the last block
    // made its XML reader read beyond the block.
    const juce::String kept = R"({"v":1,"kept":true})";
    // Apart from the bad bytes, all but the last are complete elements, so only the encoding can
    // be the reason for refusal. For example, c0 af would decode to 2f, a slash that needs one
    // byte, and f4 90 80 80 to U+110000, one past the last code point.
    const std::vector<std::pair<const char*, std::string>> refused {
        { "byte never in UTF-8", "<Lumeno ui=\"a\xff\"/>" },
        { "lead byte without its continuation", "<Lumeno ui=\"\xc3\"/>" },
        { "continuation byte alone", "<Lumeno ui=\"\x80\"/>" },
        { "overlong slash", "<Lumeno ui=\"\xc0\xaf\"/>" },
        { "surrogate", "<Lumeno ui=\"\xed\xa0\x80\"/>" },
        { "beyond U+10FFFF", "<Lumeno ui=\"\xf4\x90\x80\x80\"/>" },
        { "byte never in UTF-8 at the end of the text", "<Lumeno ui=\"\xff" },
    };

    for (const auto& [name, xml] : refused)
    {
        SCOPED_TRACE (name);
        LumenoProcessor processor;
        processor.setUiState (kept);
        const auto block = blockWithText (xml);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getUiState(), kept);
    }

    // Valid neighbours of the refused texts, so the check can't be too strict: two, three and four
    // byte characters, U+FFFD itself, and U+D7FF, the last code point before the surrogates.
    for (const auto* text : { "\xc3\xa9", "\xe2\x96\xb6", "\xf0\x9d\x84\x9e", "\xef\xbf\xbd", "\xed\x9f\xbf" })
    {
        SCOPED_TRACE (text);
        LumenoProcessor processor;
        const auto block = blockWithText ("<Lumeno ui=\"" + std::string (text) + "\"/>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getUiState(), juce::String::fromUTF8 (text));
    }
}

/** The document a fresh processor holds after reading `block`, or nothing when the
    reading has not ended within 30 seconds (its thread is then left behind). */
std::optional<juce::String> documentAfterReading (const juce::MemoryBlock& block)
{
    // Shared with the thread, which may outlive this call after a timeout. A promise on this stack
    // would then be gone when the thread sets it.
    auto read = std::make_shared<std::promise<juce::String>>();
    auto document = read->get_future();

    // Detached because joining would wait for ever on a hung reader, and destroying a joinable
    // thread ends the program. The block is captured by value for the same reason as the promise
    // is shared.
    std::thread (
        [block, read]
        {
            LumenoProcessor processor;
            // A refused block leaves this document in place, which is what the "instruction never
            // closed" case expects.
            processor.setUiState (R"({"v":1,"kept":true})");
            processor.setStateInformation (block.getData(), (int) block.getSize());
            read->set_value (processor.getUiState());
        })
        .detach();

    if (document.wait_for (std::chrono::seconds (30)) != std::future_status::ready)
        return std::nullopt;

    return document.get();
}

TEST (SavedState, DamagedXmlWithAProcessingInstructionAmongTextLoads)
{
    // "<?...?>" followed by text inside the element: the framework's XML reader went round
    // the same spot for ever, and the host hung while loading the project.
    const std::vector<std::tuple<const char*, std::string, juce::String>> cases {
        { "instruction between two texts", R"(<Lumeno ui="{&quot;v&quot;:1}">text<?pi x?>more</Lumeno>)",
          R"({"v":1})" },
        { "instruction before text", R"(<Lumeno ui="{&quot;v&quot;:2}"> <?xml version="1.0"?>tail</Lumeno>)",
          R"({"v":2})" },
        { "instruction never closed", R"(<Lumeno ui="{&quot;v&quot;:3}">text<?pi)", R"({"v":1,"kept":true})" },
    };

    for (const auto& [name, xml, expected] : cases)
    {
        SCOPED_TRACE (name);
        const auto document = documentAfterReading (blockWithText (xml));
        // Must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE (document.has_value()) << "reading the saved state never ended";
        EXPECT_EQ (*document, expected);
    }
}

// A missing ui attribute is not a refusal: the root tag fits, so the old document gives way to an
// empty one, its notes go, and MIDI out returns to on.
TEST (SavedState, ABlockWithoutUiEmptiesTheDocument)
{
    LumenoProcessor processor;
    processor.setUiState (ProcessorHarness::documentWith ({ { 60, 0, 1, 100 } }, 4, false));

    const auto block = blockWithText (R"(<Lumeno version="9.9"/>)");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getUiState(), "");
    EXPECT_TRUE (processor.getPatternSnapshot()->notes.empty());
    EXPECT_TRUE (processor.isMidiOutEnabled());
}

TEST (SavedState, CutsAStoredLengthThatRunsPastTheBlock)
{
    const std::string xml = R"(<Lumeno ui="abc"/>)";
    // The header claims 100000 bytes, but only the 18 bytes of text remain once the zero is
    // dropped. The reader has to stop at the block's end without relying on a terminator.
    auto block = blockWithText (xml, 100000);
    block.setSize (block.getSize() - 1); // drop the terminating zero too

    LumenoProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.getUiState(), "abc");
}

TEST (Identity, ReportsWhatTheHostShouldSee)
{
    LumenoProcessor processor;
    EXPECT_EQ (processor.getName(), "Lumeno MIDI");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.getParameters().isEmpty());

    EXPECT_EQ (processor.getBusCount (true), 0);
    // getBus returns null for a bus that doesn't exist, so the count has to hold before the lines
    // below use the pointer.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (Identity, HasExactlyOneNamelessProgram)
{
    LumenoProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    // Selecting or renaming a program has no effect, and an index out of range, such as 7 above,
    // gives an empty name.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (Identity, AcceptsMonoOrStereoMainOutputsOnly)
{
    LumenoProcessor processor;
    using Layout = juce::AudioProcessor::BusesLayout;

    const auto layoutWith = [] (juce::Array<juce::AudioChannelSet> inputs, juce::Array<juce::AudioChannelSet> outputs)
    {
        Layout layout;
        layout.inputBuses = inputs;
        layout.outputBuses = outputs;
        return layout;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith ({}, { stereo })));
    // A surround input is accepted because only the main output decides.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith ({ surround }, { mono })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith ({}, { surround })));
    // Without an output bus there is no main output, so the layout is refused even with a stereo
    // input.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith ({ stereo }, {})));
}
} // namespace
